// The report designer with its variable list and variable settings form, and
// the child window that hosts it.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/reports/SourceTypes.h"
#include "app/views/ChildWindow.h"
#include "app/views/MainWindowRegistry.h"
#include "app/views/NarrowText.h"
#include "app/views/ViewFactory.h"
#include "app/views/designer/RepVarSettingsForm.h"
#include "app/views/designer/ReportDesignerView.h"
#include "app/views/designer/TreeView.h"
#include "app/views/designer/VariableView.h"
#include "tests/app/views/EditTestSupport.h"
#include "tests/app/views/ViewTestSupport.h"

using namespace ViewTests;

namespace {

// Plays the main window: counts the saves it is told of.
class SavesCountingWindow : public QObject {
    Q_OBJECT

public slots:
    void reportSaved(const Report&) { ++saves; }

public:
    int saves = 0;
};

template <typename Widget>
Widget* child(const QObject& parent, const char* name)
{
    auto* found = parent.findChild<Widget*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Accepts the form with the group and item chosen.
std::function<int(QDialog&)> choose(int group, int item)
{
    return [group, item](QDialog& form) {
        child<QComboBox>(form, "cbSource")->setCurrentIndex(group);
        child<QComboBox>(form, "cbVariable")->setCurrentIndex(item);
        return int(QDialog::Accepted);
    };
}

QString reportPath(const char* name)
{
    return QString::fromStdString(runFolder().File(name));
}

}  // namespace

class DesignerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { registerMainWindow(&mainWindow_); }
    void cleanup()
    {
        registerMainWindow(nullptr);
        mainWindow_.saves = 0;
    }

    void savedTableReportMatchesTheExpectedFile()
    {
        const QString path = reportPath("d1.rep");
        ChildWindow window(nullptr);
        ReportDesignerView* designer = createReportDesignerView(Report(), path.toLocal8Bit().constData(), &window);
        window.setWidget(designer);
        QCOMPARE(designer->parentWidget(), static_cast<QWidget*>(&window));
        QCOMPARE(child<QLineEdit>(*designer, "reportFile")->text(), path);

        child<QLineEdit>(*designer, "reportName")->setText(QStringLiteral("D1"));
        child<QComboBox>(*designer, "reportType")->setCurrentIndex(2);
        QCOMPARE(child<QComboBox>(*designer, "reportType")->currentText(), QStringLiteral("Таблица"));
        child<QComboBox>(*designer, "gradation")->setCurrentIndex(2);
        QCOMPARE(child<QComboBox>(*designer, "gradation")->currentText(), QStringLiteral("День"));
        child<QCheckBox>(*designer, "displayTotal")->setChecked(true);
        AnsweringEditDialogs dialogs;
        dialogs.runForm = [](QDialog& form) {
            child<QLineEdit>(form, "edVarName")->setText(QStringLiteral("Пробег"));
            return choose(1, 1)(form);
        };
        designer->variableView()->on_add_variable();
        QCOMPARE(designer->variableView()->tree()->model()->index(0, 0).data().toString(), QStringLiteral("Пробег"));
        QVERIFY(designer->isModified());

        designer->saveReport();
        QCOMPARE(mainWindow_.saves, 1);
        const QString fields = commandOutput(
            QStringLiteral("(printf '<r>'; iconv -f CP1251 -t UTF-8 '%1'; printf '</r>') | xmllint --xpath "
                           "'concat(//Report/Type,\",\",//UseScale,\",\",//Report/ScaleIntervalType,\",\","
                           "//Report/ScaleIntervalValue,\",\",//DisplayTableTotal,\",\",count(//AlternateBack),\",\","
                           "//SourceType,\",\",//Variable/CalcType,\",\",//Variable/ValType)' -")
                .arg(path));
        QCOMPARE(fields.trimmed(), QStringLiteral("3,true,2,1,true,0,18,1,1"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QFile expected(QStringLiteral(VIEW_TEST_DATA_DIR "/designer-table.rep"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), expected.readAll());

        QVERIFY(!designer->isModified());
        const QDateTime written = QFileInfo(path).lastModified();
        designer->saveReport();
        QCOMPARE(QFileInfo(path).lastModified(), written);
        QCOMPARE(mainWindow_.saves, 1);
        QVERIFY(window.close());
    }

    void failedSaveKeepsTheWindowOpenWithItsEdits()
    {
        const QString path = reportPath("missing/r.rep");
        ChildWindow window(nullptr);
        ReportDesignerView* designer = createReportDesignerView(Report(), path.toLocal8Bit().constData(), &window);
        window.setWidget(designer);
        child<QLineEdit>(*designer, "reportName")->setText(QStringLiteral("R"));
        AnsweringDialogs messages;
        designer->saveReport();
        QCOMPARE(messages.criticals, QStringList{QStringLiteral("Невозможно сохранить отчёт")});

        AnsweringEditDialogs dialogs;
        dialogs.answers << QMessageBox::Yes;
        QVERIFY(!window.close());
        QCOMPARE(dialogs.questions, QStringList{QStringLiteral("Сохранение отчёта: Сохранить изменения в отчёте?")});
        QCOMPARE(messages.criticals.size(), 2);
        QCOMPARE(child<QLineEdit>(*designer, "reportName")->text(), QStringLiteral("R"));
        QCOMPARE(mainWindow_.saves, 0);
    }

    void closingAsksCancelKeepsNoDiscards()
    {
        const QString path = reportPath("closing.rep");
        ChildWindow window(nullptr);
        ReportDesignerView* designer = createReportDesignerView(Report(), path.toLocal8Bit().constData(), &window);
        window.setWidget(designer);
        AnsweringEditDialogs dialogs;
        child<QLineEdit>(*designer, "reportNote")->setText(QStringLiteral("note"));
        dialogs.answers << QMessageBox::Cancel << QMessageBox::No;
        QVERIFY(!window.close());
        QCOMPARE(child<QLineEdit>(*designer, "reportNote")->text(), QStringLiteral("note"));
        QVERIFY(window.close());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(dialogs.questions.size(), 2);
    }

    void gradationLoadsFromTheScale_data()
    {
        QTest::addColumn<bool>("useScale");
        QTest::addColumn<int>("intervalType");
        QTest::addColumn<bool>("shiftWork");
        QTest::addColumn<int>("shown");
        // The designer showed "Месяц" (3) before.
        QTest::newRow("minute scale keeps the selector") << true << 0 << false << 3;
        QTest::newRow("no scale with shift work") << false << 1 << true << 0;
        QTest::newRow("shift work") << true << 1 << true << 5;
        QTest::newRow("year") << true << 4 << false << 4;
    }

    void gradationLoadsFromTheScale()
    {
        QFETCH(bool, useScale);
        QFETCH(int, intervalType);
        QFETCH(bool, shiftWork);
        QFETCH(int, shown);
        ReportDesignerView designer(nullptr);
        Report month;
        month.UseScale = true;
        month.ScaleIntervalType = 3;
        designer.setReport(month);
        Report r;
        r.UseScale = useScale;
        r.ScaleIntervalType = intervalType;
        r.ShiftWork = shiftWork;
        designer.setReport(r);
        QCOMPARE(child<QComboBox>(designer, "gradation")->currentIndex(), shown);
        Report collected;
        designer.collectReport(collected);
        QCOMPARE(collected.ShiftWork, shown == 5);
    }

    void typeShowsItsOptions()
    {
        ReportDesignerView designer(nullptr);
        auto* type = child<QComboBox>(designer, "reportType");
        const QWidget* graph = child<QWidget>(designer, "graphOptions");
        const QWidget* map = child<QWidget>(designer, "mapOptions");
        const QWidget* totals = child<QWidget>(designer, "displayTotal");
        const bool expected[4][3] = {{true, false, false}, {false, true, false}, {false, false, true}, {false, false, true}};
        for (int index = 0; index < 4; ++index) {
            type->setCurrentIndex(index);
            QCOMPARE(graph->isVisibleTo(&designer), expected[index][0]);
            QCOMPARE(map->isVisibleTo(&designer), expected[index][1]);
            QCOMPARE(totals->isVisibleTo(&designer), expected[index][2]);
        }
        child<QCheckBox>(designer, "alternateBack")->setChecked(false);
        QVERIFY(!child<QWidget>(designer, "alternationValue")->isEnabled());
    }

    void settingsFormLoadsSources()
    {
        RepVarSettingsForm form(nullptr);
        VariableDescriptor d;
        d.SourceType = 11;
        d.Param2 = 4;
        d.Multiplier = 2.5f;
        form.loadDescriptor(d);
        QCOMPARE(child<QComboBox>(form, "cbSource")->currentText(), QStringLiteral("Дизель"));
        QCOMPARE(child<QComboBox>(form, "cbVariable")->currentText(), QStringLiteral("Термопара"));
        QVERIFY(child<QSpinBox>(form, "sbChildVarNum")->isVisibleTo(&form));
        QCOMPARE(child<QSpinBox>(form, "sbChildVarNum")->value(), 4);
        QCOMPARE(form.windowTitle(), QStringLiteral("Переменные"));
    }

    void settingsFormStoresOverrides_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("calcType");
        QTest::addColumn<int>("valType");
        QTest::addColumn<int>("param1");
        QTest::addColumn<int>("param2");
        // The combo boxes show calculation 0, value type 3, numbers 1 and 2;
        // the analytics numbers are 7 and 12.
        QTest::newRow("GPS speed") << 1 << 0 << 12 << 0 << 3 << 1 << 2;
        QTest::newRow("GPS mileage") << 1 << 1 << 18 << 1 << 1 << 1 << 2;
        QTest::newRow("fuel per hour") << 3 << 3 << 21 << 0 << 1 << 1 << 2;
        QTest::newRow("rises") << 3 << 5 << 23 << 0 << 3 << 7 << 12;
        QTest::newRow("truck time") << 3 << 9 << 27 << 0 << 3 << 7 << 12;
        QTest::newRow("thermocouple") << 0 << 7 << 11 << 0 << 3 << 1 << 2;
        QTest::newRow("on/off") << 4 << 0 << 19 << 0 << 3 << 1 << 2;
    }

    void settingsFormStoresOverrides()
    {
        QFETCH(int, group);
        QFETCH(int, item);
        RepVarSettingsForm form(nullptr);
        child<QComboBox>(form, "cbSource")->setCurrentIndex(group);
        child<QComboBox>(form, "cbVariable")->setCurrentIndex(item);
        child<QComboBox>(form, "cbVarCalcType")->setCurrentIndex(0);
        child<QComboBox>(form, "cbVarValType")->setCurrentIndex(3);
        child<QSpinBox>(form, "sbParentVarNum")->setValue(1);
        child<QSpinBox>(form, "sbChildVarNum")->setValue(2);
        child<QSpinBox>(form, "sbParam1")->setValue(7);
        child<QSpinBox>(form, "sbParam2")->setValue(12);
        VariableDescriptor d;
        form.storeDescriptor(d);
        QTEST(int(d.SourceType), "source");
        QTEST(int(d.CalcType), "calcType");
        QTEST(int(d.ValType), "valType");
        QTEST(int(d.Param1), "param1");
        QTEST(int(d.Param2), "param2");
    }

    void settingsFormShowsWhatTheSourceNeeds()
    {
        RepVarSettingsForm form(nullptr);
        auto* groups = child<QComboBox>(form, "cbSource");
        auto* items = child<QComboBox>(form, "cbVariable");
        for (int group = 0; group < groups->count(); ++group) {
            groups->setCurrentIndex(group);
            for (int item = 0; item < items->count(); ++item) {
                items->setCurrentIndex(item);
                const QString where = QStringLiteral("%1/%2").arg(group).arg(item);
                QVERIFY2(child<QWidget>(form, "cbTagValType")->isVisibleTo(&form) == (group == 2), qPrintable(where));
                QVERIFY2(!child<QGroupBox>(form, "gbCondition")->isVisibleTo(&form), qPrintable(where));
                QVERIFY2(!child<QGroupBox>(form, "gbAction")->isVisibleTo(&form), qPrintable(where));
                const bool numbers = group == 3 && item >= 5;
                QVERIFY2(child<QWidget>(form, "sbParam1")->isVisibleTo(&form) == numbers, qPrintable(where));
            }
        }
        groups->setCurrentIndex(3);
        items->setCurrentIndex(5);
        QCOMPARE(child<QLabel>(form, "lbParam1")->text(), QStringLiteral("Порог переключения:"));
        QCOMPARE(child<QLabel>(form, "lbParam2")->text(), QStringLiteral("Номер целого тега:"));
        items->setCurrentIndex(7);
        QCOMPARE(child<QLabel>(form, "lbParam1")->text(), QStringLiteral("Тег карточки:"));
    }

    void settingsFormMultiplierIgnoresTheLocale()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        RepVarSettingsForm form(nullptr);
        VariableDescriptor d;
        d.SourceType = 2;
        d.Multiplier = 2.5f;
        form.loadDescriptor(d);
        auto* multiplier = child<QLineEdit>(form, "edMultiplier");
        QCOMPARE(multiplier->text(), QStringLiteral("2.5"));
        VariableDescriptor stored;
        form.storeDescriptor(stored);
        QCOMPARE(stored.Multiplier, 2.5f);
        multiplier->setText(QStringLiteral("abc"));
        form.storeDescriptor(stored);
        QCOMPARE(stored.Multiplier, 0.0f);
        QLocale::setDefault(previous);
    }

    void settingsFormKeepsTheColourWhenTheDialogIsCancelled()
    {
        RepVarSettingsForm form(nullptr);
        form.loadDescriptor(tagVariable("t", 5));
        AnsweringEditDialogs dialogs;
        child<QToolButton>(form, "toolButton")->click();
        VariableDescriptor d;
        form.storeDescriptor(d);
        QCOMPARE(d.Color, std::string("#ff0000"));
        dialogs.colourAnswer = QColor(0, 255, 0);
        child<QToolButton>(form, "toolButton")->click();
        form.storeDescriptor(d);
        QCOMPARE(d.Color, std::string("#00ff00"));
    }

    void variableListKeysAndQuestions()
    {
        VariableView view(nullptr);
        VariableDescriptor unnamed = tagVariable("", 5);
        view.setVariables({unnamed, tagVariable("second", 6)});
        view.updateView();
        const QAbstractItemModel* rows = view.tree()->model();
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("Целый тег"));
        QCOMPARE(rows->index(1, 0).data().toString(), QStringLiteral("second"));

        AnsweringEditDialogs dialogs;
        dialogs.runForm = choose(4, 0);
        QTest::keyClick(&view, Qt::Key_Plus);
        QTest::keyClick(&view, Qt::Key_Insert);
        QCOMPARE(rows->rowCount(), 4);
        QCOMPARE(rows->index(3, 0).data().toString(), QStringLiteral("Вкл/Выкл"));

        view.tree()->setCurrentIndex(rows->index(1, 0));
        dialogs.answers << QMessageBox::No << QMessageBox::Cancel << QMessageBox::Yes;
        QTest::keyClick(&view, Qt::Key_Delete);
        QTest::keyClick(&view, Qt::Key_Minus);
        QCOMPARE(rows->rowCount(), 4);
        QTest::keyClick(&view, Qt::Key_Minus);
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(dialogs.questions.last(), QStringLiteral("Удаление переменной: Удалить переменную?"));

        view.tree()->setCurrentIndex(rows->index(0, 0));
        QString loadedName;
        dialogs.runForm = [&loadedName](QDialog& form) {
            loadedName = child<QComboBox>(form, "cbVariable")->currentText();
            child<QLineEdit>(form, "edVarName")->setText(QStringLiteral("renamed"));
            return int(QDialog::Accepted);
        };
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(loadedName, QStringLiteral("Целый тег"));
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("renamed"));

        dialogs.answers << QMessageBox::Yes;
        view.on_clear_variable();
        QCOMPARE(rows->rowCount(), 0);
        std::vector<VariableDescriptor> left;
        view.variables(left);
        QVERIFY(left.empty());
        // Nothing current: editing shows no form.
        const int formsRun = dialogs.formsRun;
        view.on_edit_variable();
        QCOMPARE(dialogs.formsRun, formsRun);
    }

    void variableListContextMenuOffersFourActions()
    {
        VariableView view(nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList offered;
        QTimer::singleShot(0, [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                offered << action->text();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.tree()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.tree()->viewport(), &event);
        QCOMPARE(offered, QStringList({QStringLiteral("Добавить переменную"), QStringLiteral("Редактировать переменную"),
                                       QStringLiteral("Удалить переменную"), QStringLiteral("Удалить все переменные")}));
    }

    void childWindowCloseCanBeRefused()
    {
        auto* window = new ChildWindow(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        int destroyed = 0;
        bool refuse = true;
        connect(window, &ChildWindow::windowDestroy, [&destroyed] { ++destroyed; });
        connect(window, &ChildWindow::windowDestroing, [&refuse](const ChildWindow*, bool& cancel) { cancel = refuse; });
        QVERIFY(!window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(destroyed, 0);
        refuse = false;
        QPointer<ChildWindow> alive = window;
        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
        QCOMPARE(destroyed, 1);
    }

    void childWindowReplacesItsContent()
    {
        ChildWindow window(nullptr);
        QPointer<QWidget> first = new QWidget;
        window.setWidget(first);
        QPointer<QWidget> second = new QWidget;
        window.setWidget(second);
        QVERIFY(first.isNull());
        QCOMPARE(window.widget(), second.data());
        window.setWidget(second);
        QVERIFY(!second.isNull());
    }

private:
    SavesCountingWindow mainWindow_;
};

int main(int argc, char** argv)
{
    DesignerTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "DesignerTest.moc"
