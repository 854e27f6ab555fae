// The small forms: the value chooser in both modes and the About form.

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "app/shell/ShellDialogs.h"
#include "app/shell/StartUp.h"
#include "app/shell/forms/AboutForm.h"
#include "app/shell/forms/EditValueForm.h"
#include "app/views/FileDialogs.h"
#include "app/views/OperatorLocale.h"
#include "app/views/ViewDialogs.h"
#include "tests/app/shell/support/ShellTest.h"
#include "tests/app/shell/support/TextsFit.h"

namespace {

// In mode 0 the form shows and reads the line edit. In mode 1 it shows and reads the combo box.
// currentIndex is -1 whenever there is no position to report.
TEST(EditValueFormTest, ModesDecideWhatIsShownAndRead)
{
    EditValueForm form(nullptr);
    auto* line = form.findChild<QLineEdit*>();
    auto* box = form.findChild<QComboBox*>();
    EXPECT_TRUE(form.windowTitle().isEmpty());
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(box->isHidden());
    line->setText("typed");
    EXPECT_EQ(form.value(), "typed");
    EXPECT_EQ(form.currentIndex(), -1) << "mode 0 has no position";

    form.setMode(1);
    EXPECT_TRUE(line->isHidden());
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(form.currentIndex(), -1) << "an empty list";
    EXPECT_EQ(form.value(), "");
    form.setItems({"one", "two"});
    box->setCurrentIndex(1);
    EXPECT_EQ(form.value(), "two");
    EXPECT_EQ(form.currentIndex(), 1);
    // setItems replaces the list, and its one item becomes current, so value() reads "three".
    form.setItems({"three"});
    EXPECT_EQ(form.value(), "three");

    // An unknown mode leaves the combo box shown from mode 1, but value() reads "" and
    // currentIndex() gives -1.
    form.setMode(5);
    EXPECT_FALSE(box->isHidden()) << "another mode changes nothing shown";
    EXPECT_EQ(form.value(), "");
    EXPECT_EQ(form.currentIndex(), -1);

    QStringList buttons;
    for (auto* button : form.findChildren<QPushButton*>())
        buttons << button->text();
    // The button order is checked too: OK first, then cancel.
    EXPECT_EQ(buttons, QStringList({"OK", "Отмена"}));
}

TEST(AboutFormTest, NamesTheProgramItsVersionAndMaker)
{
    AboutForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "О программе \"Lettrova\"");
    EXPECT_EQ(form.findChild<QLabel*>("lbApplicationName")->text(), "Lettrova");
    EXPECT_EQ(form.findChild<QLabel*>("label")->text(), "Версия:");
    EXPECT_EQ(form.findChild<QLabel*>("lbVersion")->text(), "2.3.4a Сборка 1");
    EXPECT_EQ(form.findChild<QLabel*>("lbDeveloper")->text(), "Norvath");
    // The image label holds a 128 by 128 pixmap.
    EXPECT_EQ(form.findChild<QLabel*>("lbImage")->pixmap(Qt::ReturnByValue).size(), QSize(128, 128));
    auto* close = form.findChild<QPushButton*>("btClose");
    EXPECT_EQ(close->text(), "Закрыть");
    EXPECT_TRUE(close->isDefault());
    // The form is shown before the click; the close button accepts the dialog rather than
    // rejecting it.
    form.show();
    close->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(FormTextsTest, FormsOpenWithTheirTextsAndTitlesWhole)
{
    AboutForm about(nullptr);
    about.show();
    // Waiting until the window is exposed gives the widgets their laid-out sizes before the texts
    // are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // An empty list from cutTexts means every text on the form is shown whole.
    EXPECT_TRUE(cutTexts(about).isEmpty()) << cutTexts(about).join(", ").toStdString();

    // Short items leave the title to decide the width.
    EditValueForm chooser(nullptr);
    chooser.setMode(1);
    chooser.setItems({"1", "2"});
    chooser.setWindowTitle("Выберите объект");
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_TRUE(cutTexts(chooser).isEmpty()) << cutTexts(chooser).join(", ").toStdString();

    // The platform's text box, as the group commands ask for a name.
    QStringList cut = {"not shown"};
    // A zero-delay timer fires once the modal box's own event loop is running. It measures the
    // box, then closes it. `cut` starts non-empty, so the check fails if no box ever appeared.
    QTimer::singleShot(0, [&cut] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            cut = cutTexts(*box);
            box->close();
        }
    });
    bool accepted = true;
    // accepted starts true, so the false read afterwards shows that closing the box counts as not
    // accepted.
    shellDialogs().text(nullptr, "Введите имя группы", "Имя группы", QString(), accepted);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();

    // A message shorter than its title, as the end of a synchronisation.
    cut = QStringList{"not shown"};
    QTimer::singleShot(0, [&cut] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            cut = cutTexts(*box);
            box->close();
        }
    });
    shellDialogs().information(nullptr, "Синхронизация с сервером", "Синхронизация завершена");
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}

TEST(FormTextsTest, MessagesShowNamesAsTyped)
{
    // A name holding markup, in the platform's boxes of the shell and the
    // views: shown as typed, not as bold text.
    const QString text = "Не удалось прочитать данные GPS объекта <b>Truck</b> & Co";
    // Schedules the same probe for the next modal box. The references point at the caller's
    // locals, which outlive the modal call.
    const auto inspect = [](Qt::TextFormat& format, QString& shown) {
        QTimer::singleShot(0, [&format, &shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                format = box->textFormat();
                shown = box->text();
                box->close();
            }
        });
    };
    // Preset to RichText, so a PlainText result can only have come from the box.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    inspect(format, shown);
    shellDialogs().critical(nullptr, "Ошибка", text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);

    // Reset so the views' box cannot pass on the format left by the shell's box.
    format = Qt::RichText;
    inspect(format, shown);
    viewDialogs().critical(nullptr, "Экспорт данных", text);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(StartUpTest, QtsOwnTextsAndDatesAreRussian)
{
    applyStyleAndLocale(*qApp);
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove('&'), "Нет");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), "Отмена");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove('&'), "Сохранить");
    // The month is spelled out in Russian, in the genitive form used with a day.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 13), "d MMMM yyyy"), "13 декабря 2026");
    // Numbers the program writes stay in the C locale.
    EXPECT_EQ(QString::number(1.5), "1.5");
}

TEST(FileDialogTest, DatesAndSizesAreRussian)
{
    TestSupport::TempFolder folder;
    const QString path = QString::fromStdString(folder.File("town.map"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The line is 33 bytes including its newline, hence "33 байта" below.
    file.write("town.png 55.81 37.53 55.69 37.71\n");
    file.close();
    // Set once written: closing after a write would set it anew.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(3, 4)), QFileDevice::FileModificationTime));
    file.close();

    std::unique_ptr<QFileDialog> dialog = newFileDialog(nullptr, QString(), QString::fromStdString(folder.Path()),
                                                        "Все файлы (*)", QFileDialog::AcceptOpen);
    auto* files = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(files, nullptr);
    QAbstractItemModel* model = files->model();
    // The folder is read on a thread of the model's: its row arrives (the
    // bound only guards against a hang).
    QModelIndex found;
    QElapsedTimer guard;
    guard.start();
    // The listing is polled every 20 ms until the row appears.
    while (!found.isValid() && guard.elapsed() < 60000) {
        QTest::qWait(20);
        const QModelIndexList rows =
            model->match(model->index(0, 0, files->rootIndex()), Qt::DisplayRole, "town.map", 1, Qt::MatchExactly);
        found = rows.value(0);
    }
    ASSERT_TRUE(found.isValid());
    // Column 3 holds the modification time, in day.month.year form; column 1 holds the size.
    EXPECT_EQ(found.siblingAtColumn(3).data().toString(), "15.12.2026 03:04");
    EXPECT_EQ(found.siblingAtColumn(1).data().toString(), "33 байта");
}

// Russian counts take three forms: 1 байт, 2 байта, 5 байт.
TEST(FileDialogTest, SizesTakeTheirCountsForm)
{
    // Per the table: 1, 0, 5 to 20 and 21 take "байт", while 2 to 4 and 22 take "байта". 1023
    // groups its thousands with a no-break space. From 1536 bytes, shown as 1,50 КБ, sizes switch
    // to larger units with two decimals after a comma; 5 << 20 is 5 MiB, shown as 5,00 МБ.
    const std::pair<qint64, const char*> sizes[] = {{0, "0 байт"},     {1, "1 байт"},       {2, "2 байта"},
                                                    {4, "4 байта"},    {5, "5 байт"},       {11, "11 байт"},
                                                    {12, "12 байт"},   {14, "14 байт"},     {21, "21 байт"},
                                                    {22, "22 байта"},  {111, "111 байт"},   {1023, "1\u00A0023 байта"},
                                                    {1536, "1,50 КБ"}, {5 << 20, "5,00 МБ"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(operatorDataSize(bytes), QString::fromUtf8(text)) << bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    // Shares the shell tests' start-up with the other shell test programs.
    return runShellTests(argc, argv);
}
