// The table and group reports on a real database: documents, exports,
// printing, totals, the analysed period, settings and work that arrives while
// a loop lets events through.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <memory>

#include "app/core/SettingsKeys.h"
#include "app/reports/SourceTypes.h"
#include "app/views/MainWindowRegistry.h"
#include "app/views/ProgressForm.h"
#include "app/views/ReportGroupView.h"
#include "app/views/ReportTableView.h"
#include "app/views/ViewFactory.h"
#include "tests/app/views/FileDialogTyping.h"
#include "tests/app/views/ViewTestSupport.h"

using ViewTests::AnsweringDialogs;
using ViewTests::exportedLines;
using ViewTests::tagVariable;
using ViewTests::W;

namespace {

// Zero-pads each field into the day.month.year hour:minute:second form that the reports print, so
// periods can be compared as text. For example, day 1, month 3, year 2009 at 10:00:00 gives
// "01.03.2009 10:00:00".
QString text(const CommonData::DateTime& t)
{
    return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

// Scaling is off and the table total is on, and the expected exports below depend on both. The
// other report fields keep their defaults.
Report tableReport(const char* name, std::vector<VariableDescriptor> variables, int type = TableReport)
{
    Report report;
    report.Name = W(name);
    report.Type = type;
    report.UseScale = false;
    report.DisplayTableTotal = true;
    report.Variables = std::move(variables);
    return report;
}

// A report view set up as the shell does it, with the filter off.
template <class View>
std::unique_ptr<View> openView(const Report& report, Vaultra::IDatabase* db, int object, const std::string& name)
{
    // qobject_cast yields null when the view built for report.Type is not a View. So the template
    // argument must match the type: TableReport with ReportTableView, GroupReport with
    // ReportGroupView.
    std::unique_ptr<View> view(qobject_cast<View*>(createReportView(report, nullptr)));
    // No begin or end is set here. The period the views report then follows the records read, as
    // totalsAndPeriod checks.
    view->setUseRange(false);
    view->setDatabase(db);
    view->assignObjectId(object);
    view->setObjectName(name);
    // analyse reads the records and updateView then builds the document from them. The tests call
    // the pair in this order again whenever they change the object.
    view->analyse();
    view->updateView();
    return view;
}

// Turns UTF-8 literals into QStrings, so that expected export lines can hold Cyrillic text as
// written.
QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test in order of declaration. The databases and main window
// made in initTestCase are shared by every test and are dropped in cleanupTestCase.
class DocumentViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewTests::TelemetryDatabase> db;
    // Holds serials 20 and 21, both named 'Twin' in group 'Pair', and serial 22, whose name holds
    // the separator and double quotes. Each has one reading of tag 5 at the same instant, with
    // values 1, 2 and 3.
    std::unique_ptr<ViewTests::TelemetryDatabase> twins;
    // Views reach it once it is registered, and tests emit its settingsChanged signal to make the
    // views re-read the shift settings.
    std::unique_ptr<ViewTests::StandInMainWindow> mainWindow;

    // The name is appended straight to the result of File(""), so it may carry a subfolder such as
    // "missing/folder.csv".
    QString file(const char* name) const
    {
        return QString::fromStdString(ViewTests::runFolder().File("")) + QString::fromUtf8(name);
    }

    Report rep() const
    {
        // In the export, Val gets a column of the table, while Sum shows only in the closing
        // section after "Итог:".
        return tableReport("Rep", {tagVariable("Val", 5), tagVariable("Sum", 5, 1)});
    }

    Report grep() const
    {
        // In a group report each object becomes a row carrying its Sum, and the rows add up to a
        // total.
        return tableReport("GRep", {tagVariable("Sum", 5, 1)}, GroupReport);
    }

private slots:
    void initTestCase()
    {
        mainWindow = std::make_unique<ViewTests::StandInMainWindow>();
        // The window is registered before any view exists and unregistered in cleanupTestCase
        // before the databases close.
        registerMainWindow(mainWindow.get());
        db = std::make_unique<ViewTests::TelemetryDatabase>("standard", ViewTests::StandardFill);
        // Serials 20 and 21 share one name, so the group report must show two rows under one name.
        // Serial 22's name makes the export quote a field.
        twins = std::make_unique<ViewTests::TelemetryDatabase>(
            "twins",
            "insert into ObjectGroup(id, Name) values(2, 'Pair');\n"
            "insert into Device(SN, Name, CardCode, ObjectGroup) values(21, 'Twin', 0, 2);\n"
            "insert into Device(SN, Name, CardCode, ObjectGroup) values(20, 'Twin', 0, 2);\n"
            "insert into Device(SN, Name, CardCode) values(22, 'Truck;\"1\"', 0);\n"
            "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 20, '2009-03-01 10:00:00', 5, 1);\n"
            "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 21, '2009-03-01 10:00:00', 5, 2);\n"
            "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 22, '2009-03-01 10:00:00', 5, 3);\n");
    }

    void cleanupTestCase()
    {
        // Views made in the tests are unique_ptrs that are gone by now, so none still holds a
        // database being closed.
        registerMainWindow(nullptr);
        db.reset();
        twins.reset();
    }

    void tableExport()
    {
        AnsweringDialogs dialogs;
        auto view = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        dialogs.fileAnswer = file("Отчёт.csv");  // a Cyrillic name lands where the dialog said
        // The export asks AnsweringDialogs for a file name and records the filter string it
        // offered.
        view->actionExportToExcel();
        QCOMPARE(dialogs.filters, QStringList{QStringLiteral("Файл CSV (*.csv);;Все файлы (*.*)")});
        // Title, object, then the period from the first reading to the last, then a header. Three
        // readings follow (10, 20, 30), then a blank line, the table total 10+20+30=60, and the
        // closing section with Sum 60.
        QCOMPARE(exportedLines(dialogs.fileAnswer),
                 lines({"Rep;", "Truck-1;", "01.03.2009 10:00:00 - 01.03.2009 10:20:00;", "Дата/Время;Val;",
                        "01.03.2009 10:00:00;10;", "01.03.2009 10:10:00;20;", "01.03.2009 10:20:00;30;", "",
                        "Итого:;60;", "Итог:", "Sum;60;"}));
        // Python's csv module reads the file back as cp1251 with ';' as the delimiter. Row 5 is
        // the second reading, and the separator after each field leaves an empty last field.
        QCOMPARE(ViewTests::commandOutput(
                     QStringLiteral("python3 -c \"import csv,sys; print(list(csv.reader(open(sys.argv[1], "
                                    "encoding='cp1251', newline=''), delimiter=';'))[5])\" '%1'")
                         .arg(dialogs.fileAnswer)),
                 QStringLiteral("['01.03.2009 10:10:00', '20', '']\n"));
        QVERIFY(dialogs.criticals.isEmpty());

        // Cancelled: nothing written, nothing said.
        dialogs.fileAnswer.clear();
        view->actionExportToExcel();
        QVERIFY(dialogs.criticals.isEmpty());
    }

    void tableDocument()
    {
        auto view = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        const QString html = view->documentHtml();
        // The header table holds the title at 22pt, the object at 16pt and the period at 12pt.
        // Then the bordered data table opens.
        QVERIFY(html.startsWith(QStringLiteral(
            "<html><head></head><body><table width='100%' border='0' cellspacing='0' cellpadding='4'>"
            "<tr align='center'><td style='font-size:22pt; font-weight:bold' colspan=0 align='center'>Rep</td></tr>"
            "<tr align='center'><td style='font-size:16pt; font-weight:bold' colspan=0 align='center'>Truck-1</td>"
            "</tr><tr align='center'><td style='font-size:12pt' colspan=0 align='center'>Отчётный период: "
            "01.03.2009 10:00:00 - 01.03.2009 10:20:00</td></tr><tr align='center'></tr></table>"
            "<table width='100%' border='1' cellspacing='0' cellpadding='4' align='center'>")));
        // The bold total row closes the data table.
        QVERIFY(html.contains(QStringLiteral(
            "<tr align='center'><td style='font-size:10pt' colspan=0 align='center'><b>Итого:</b></td>"
            "<td style='font-size:10pt' colspan=0 align='center'><b>60</b></td></tr></table>")));
        // The document ends with the Sum row of the closing section.
        QVERIFY(html.endsWith(QStringLiteral(
            "<td style='font-size:10pt' colspan=0 align='center'>Sum</td>"
            "<td style='font-size:10pt' colspan=0 align='center'>60</td></tr></table>")));

        // Printed on a PDF printer handed in by the print dialog.
        AnsweringDialogs dialogs;
        view->print();
        QCOMPARE(dialogs.printDialogs, 1);  // cancelled: nothing printed
        dialogs.pdfAnswer = file("table.pdf");
        // pdftotext's output has spaces, newlines and tabs squeezed into single spaces, so a
        // phrase laid out over two lines still matches.
        view->print();
        const QString printed = ViewTests::commandOutput(
            QStringLiteral("pdftotext '%1' - | tr -s ' \\n\\t' ' '").arg(dialogs.pdfAnswer));
        QVERIFY2(printed.contains(QStringLiteral("Отчётный период: 01.03.2009 10:00:00 - 01.03.2009 10:20:00")),
                 qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Итого:")));
        QVERIFY(printed.contains(QStringLiteral("Итог:")));

        // The tables keep both side borders on paper: the outermost vertical
        // lines stand as far from the page's left edge as from its right.
        // (A border on the clip's edge is drawn half, a faint line that a page
        // drawn at 80 dpi shows in light grey.)
        const QString picture = file("table-page");
        // -singlefile writes exactly picture + ".png" with no page number, which the next line
        // opens.
        ViewTests::commandOutput(
            QStringLiteral("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '%1' '%2'").arg(dialogs.pdfAnswer, picture));
        const QImage page(picture + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        std::vector<int> lines;  // columns holding a long vertical run of ink
        // For each pixel column this finds the longest unbroken vertical run darker than grey 160.
        // A column whose run reaches 30 pixels counts as a vertical line.
        for (int x = 0; x < page.width(); ++x) {
            int run = 0, longest = 0;
            for (int y = 0; y < page.height(); ++y) {
                run = qGray(page.pixel(x, y)) < 160 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (longest >= 30)
                lines.push_back(x);
        }
        // At least the left and right borders must be found.
        QVERIFY(lines.size() >= 2);
        // The left margin is lines.front() and the right margin is width-1-lines.back(), and they
        // may differ by at most 3 px. For a page 661 px wide with lines at 50 and 610, both
        // margins are 50.
        QVERIFY2(std::abs(lines.front() - (page.width() - 1 - lines.back())) <= 3,
                 qPrintable(QStringLiteral("%1 and %2 of %3").arg(lines.front()).arg(lines.back()).arg(page.width())));
    }

    void namesAndQuotedFields()
    {
        // A name holding markup shows as written; the export quotes a field
        // holding the separator or a quote and keeps it one field.
        auto view = openView<ReportTableView>(tableReport("R<&>", {tagVariable("a<b&c", 5)}), twins->get(), 22,
                                              std::string());
        // Plain text holds the markup characters as typed, so the names were not read as HTML.
        QVERIFY(view->textEdit()->toPlainText().contains(QStringLiteral("a<b&c")));
        QVERIFY(view->textEdit()->toPlainText().contains(QStringLiteral("R<&>")));
        AnsweringDialogs dialogs;
        dialogs.fileAnswer = file("quoted.csv");
        view->actionExportToExcel();
        // The field holding ';' and '"' is enclosed in quotes, and each inner quote is doubled.
        QCOMPARE(exportedLines(dialogs.fileAnswer).mid(0, 2), lines({"R<&>;", "\"Truck;\"\"1\"\"\";"}));
        // A CSV reader takes the quoted field back as one value, Truck;"1", followed by the empty
        // field after the trailing separator.
        QCOMPARE(ViewTests::commandOutput(
                     QStringLiteral("python3 -c \"import csv,sys; print(list(csv.reader(open(sys.argv[1], "
                                    "encoding='cp1251', newline=''), delimiter=';'))[1])\" '%1'")
                         .arg(dialogs.fileAnswer)),
                 QStringLiteral("['Truck;\"1\"', '']\n"));
    }

    void exportThatCannotBeWrittenSaysSo()
    {
        auto view = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        // Object 0 with the all-groups name opens the group report over every group.
        auto group = openView<ReportGroupView>(grep(), db->get(), 0, Vaultra::AllGroupsName);
        AnsweringDialogs dialogs;
        // A folder that is not there, and a folder where the file would go.
        QVERIFY(QDir().mkpath(file("taken.csv")));
        for (const QString& name : {file("missing/folder.csv"), file("taken.csv")}) {
            dialogs.criticals.clear();
            dialogs.fileAnswer = name;
            view->actionExportToExcel();
            group->actionExportToExcel();
            // Each view reports its own failure, and each message names the path, so every name
            // gives exactly two messages.
            QCOMPARE(dialogs.criticals.size(), 2);
            QVERIFY2(dialogs.criticals[0].contains(name), qPrintable(dialogs.criticals[0]));
            QVERIFY(dialogs.criticals[1].contains(name));
        }
    }

    // At the program's own dialog: a name typed without a suffix gets the
    // one spreadsheets look for before the dialog asks whether to replace
    // the file, so that it asks about the file written.
    void exportAsksBeforeReplacingTheFileWritten_data()
    {
        // typed is the text entered in the program's file dialog. asked says whether a question
        // about replacing a file is expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        QTest::newRow("existing, typed without its suffix") << QStringLiteral("existing") << true;
        QTest::newRow("existing, typed with its suffix") << QStringLiteral("existing.csv") << true;
        QTest::newRow("new, typed without its suffix") << QStringLiteral("fresh") << false;
    }

    void exportAsksBeforeReplacingTheFileWritten()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        const QString folder = file("asking");
        QVERIFY(QDir().mkpath(folder));
        // The existing file holds one line, and after the answer No that line must still be its
        // whole content.
        QFile existing(folder + "/existing.csv");
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("earlier export\r\n") > 0);
        existing.close();
        // Removes any fresh.csv from an earlier run, so the "new" row really meets no file.
        QFile::remove(folder + "/fresh.csv");
        auto view = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        QStringList questions;
        // Queues the typing before the export opens the dialog. Any question is kept and answered
        // No, and the dialog is then cancelled.
        FileDialogTyping::typeIntoNextDialog(folder, typed, questions);
        view->actionExportToExcel();
        if (asked) {
            QCOMPARE(questions.size(), 1);
            // The question names existing.csv even when the bare name was typed, so the suffix was
            // added before asking.
            QVERIFY2(questions[0].startsWith(QStringLiteral("existing.csv")), qPrintable(questions[0]));
            QCOMPARE(exportedLines(folder + "/existing.csv"), QStringList{QStringLiteral("earlier export")});
        } else {
            QCOMPARE(questions, QStringList());
            // Without a question the export is written under the name with .csv added.
            QCOMPARE(exportedLines(folder + "/fresh.csv").value(0), QStringLiteral("Rep;"));
        }
        // No file was ever written under the bare typed name.
        if (!typed.endsWith(QStringLiteral(".csv")))
            QVERIFY(!QFileInfo::exists(folder + "/" + typed));
    }

    // The export goes in place whole, as the other saves do.
    void exportGoesInPlaceWhole()
    {
        auto view = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        AnsweringDialogs dialogs;
        // A named pipe with a reader on it: nothing goes into it.
        const QByteArray pipe = QFile::encodeName(file("pipe.csv"));
        // A named pipe where the file should go, readable only by this test.
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        // Opening non-blocking returns at once even though no writer has the pipe open yet.
        const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        dialogs.fileAnswer = file("pipe.csv");
        view->actionExportToExcel();
        char byte = 0;
        // read returns 0 when no writer holds the pipe and no bytes came, so the export neither
        // wrote to it nor kept it open.
        const ssize_t got = ::read(reader, &byte, 1);
        ::close(reader);
        QCOMPARE(got, ssize_t(0));
        // The refusal is reported once, and lstat shows the pipe was not replaced by a regular
        // file.
        QCOMPARE(dialogs.criticals.size(), 1);
        struct stat info {};
        QCOMPARE(::lstat(pipe.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    void totalsAndPeriod()
    {
        // Bytes add up in 32 bits; a variable that read nothing leaves the
        // period to those that did.
        VariableDescriptor bytes = tagVariable("B", 3);
        // SourceType 1 makes B's readings the ones summed in 32 bits, and their total shows as
        // 160.
        bytes.SourceType = 1;
        // Tag 99 reads nothing. The period checked next spans only B's readings, from 10:00 to
        // 10:10.
        auto view = openView<ReportTableView>(tableReport("T", {tagVariable("None", 99), bytes}), db->get(), 1001,
                                              W("Truck-1"));
        CommonData::DateTime begin, end;
        view->period(begin, end);
        QCOMPARE(text(begin), QStringLiteral("01.03.2009 10:00:00"));
        QCOMPARE(text(end), QStringLiteral("01.03.2009 10:10:00"));
        QVERIFY(view->documentHtml().contains(QStringLiteral("<b>160</b>")));
        // The document also holds a cell showing only '-'.
        QVERIFY(view->documentHtml().contains(QStringLiteral("align='center'>-</td>")));
    }

    void totalsAddUpBeyond32Bits()
    {
        // Two objects, each with two integer readings of 2,000,000,000: the
        // column sums and the group total are 4,000,000,000, shown as numbers
        // and as durations.
        ViewTests::TelemetryDatabase big(
            "big",
            "insert into ObjectGroup(id, Name) values(3, 'Big');\n"
            "insert into Device(SN, Name, CardCode, ObjectGroup) values(31, 'A', 0, 3);\n"
            "insert into Device(SN, Name, CardCode, ObjectGroup) values(32, 'B', 0, 3);\n"
            "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 31, '2009-03-01 10:00:00', 5, 2000000000);\n"
            "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 31, '2009-03-01 11:00:00', 5, 2000000000);\n"
            "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 32, '2009-03-01 10:00:00', 5, 2000000000);\n");
        VariableDescriptor duration = tagVariable("D", 5);
        // Duration values show as hours:minutes:seconds. 4,000,000,000 seconds is 1111111 hours
        // (3,999,999,600 s) plus 400 s, that is 06:40.
        duration.TagValueType = VariableLibrary::TagDuration;
        const Report table = tableReport("T", {tagVariable("N", 5), duration});
        auto view = openView<ReportTableView>(table, big.get(), 31, "A");
        // 4,000,000,000 is beyond 2,147,483,647, so both the numeric sum and the duration need a
        // wider total than 32-bit int.
        QVERIFY2(view->documentHtml().contains(QStringLiteral("<b>4000000000</b>")) &&
                     view->documentHtml().contains(QStringLiteral("1111111:06:40</div></b>")),
                 qPrintable(view->documentHtml()));

        Report group = table;
        group.Type = GroupReport;
        // The group view over 'Big' (serials 31 and 32) must show the same bold sum and duration.
        auto groupView = openView<ReportGroupView>(group, big.get(), 0, "Big");
        QVERIFY2(groupView->documentHtml().contains(QStringLiteral("<b>4000000000</b>")) &&
                     groupView->documentHtml().contains(QStringLiteral("1111111:06:40</div></b>")),
                 qPrintable(groupView->documentHtml()));
    }

    // Qt breaks a line after a colon: in a narrow window a duration showed
    // as "0:00:" above "10" in its cell.
    void durationsStayOnOneLine()
    {
        VariableDescriptor duration = tagVariable("Время работы", 5);
        duration.TagValueType = VariableLibrary::TagDuration;
        const Report table = tableReport("T", {duration, tagVariable("Всего", 5, 1)});
        Report group = table;
        group.Type = GroupReport;
        auto tableView = openView<ReportTableView>(table, db->get(), 1001, W("Truck-1"));
        auto groupView = openView<ReportGroupView>(group, db->get(), 0, Vaultra::AllGroupsName);
        for (ReportDocumentView* view :
             {static_cast<ReportDocumentView*>(tableView.get()), static_cast<ReportDocumentView*>(groupView.get())}) {
            QTextDocument* document = view->textEdit()->document();
            // 90 px of width forces breaks wherever Qt allows them.
            document->setTextWidth(90);
            // Asking for the size lays the document out, so the block layouts below hold their
            // line counts.
            document->documentLayout()->documentSize();
            int durations = 0;
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                // Blocks starting with "0:00:" are the durations, and each must stay on a single
                // line.
                if (!block.text().startsWith(QStringLiteral("0:00:")))
                    continue;
                ++durations;
                QVERIFY2(block.layout()->lineCount() == 1,
                         qPrintable(block.text() + QStringLiteral(" on %1 lines").arg(block.layout()->lineCount())));
            }
            // At least one duration was checked in each view, so the loop cannot pass on empty.
            QVERIFY(durations > 0);
        }
    }

    void groupReport()
    {
        AnsweringDialogs dialogs;
        auto view = openView<ReportGroupView>(grep(), db->get(), 0, Vaultra::AllGroupsName);
        dialogs.fileAnswer = file("group.csv");
        view->actionExportToExcel();
        // Objects 9 and Truck-1 give rows with 7 and 60, and the total is 7+60=67. The period
        // spans every object's readings, up to 02.03.2009 08:00.
        QCOMPARE(exportedLines(dialogs.fileAnswer),
                 lines({"GRep;", "Все группы;", "01.03.2009 10:00:00 - 02.03.2009 08:00:00;", "Наименование ТС;Sum;",
                        "9;7;", "Truck-1;60;", "", "Итого:;67;"}));
        // A group document has no 16pt object line, unlike the table document.
        QVERIFY(!view->documentHtml().contains(QStringLiteral("font-size:16pt")));
        QVERIFY(view->documentHtml().endsWith(QStringLiteral("<b>67</b></td></tr></table>")));
        // A narrow window wraps the table's texts between words, never inside
        // one ("Наименова/ние ТС").
        QTextDocument* document = view->textEdit()->document();
        document->setTextWidth(90);
        document->documentLayout()->documentSize();
        int wrapped = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            const QTextLayout* layout = block.layout();
            // For each line except a block's last, end is the offset where the next line starts. A
            // break with a letter or digit on both sides splits a word, and the message shows it
            // as "Наименова/ние ТС".
            for (int i = 0; i + 1 < layout->lineCount(); ++i) {
                const int end = layout->lineAt(i).textStart() + layout->lineAt(i).textLength();
                ++wrapped;
                QVERIFY2(
                    !(end > 0 && end < text.size() && text[end - 1].isLetterOrNumber() && text[end].isLetterOrNumber()),
                    qPrintable(text.left(end) + QLatin1Char('/') + text.mid(end)));
            }
        }
        // Some text must have wrapped, or the check above proves nothing.
        QVERIFY(wrapped > 0);

        // Two objects of one name both show, each under the name.
        auto pair = openView<ReportGroupView>(grep(), twins->get(), 0, "Pair");
        dialogs.fileAnswer = file("pair.csv");
        pair->actionExportToExcel();
        QCOMPARE(exportedLines(dialogs.fileAnswer),
                 lines({"GRep;", "Pair;", "01.03.2009 10:00:00 - 01.03.2009 10:00:00;", "Наименование ТС;Sum;",
                        "Twin;1;", "Twin;2;", "", "Итого:;3;"}));
        QVERIFY(pair->documentHtml().contains(QStringLiteral("align='center'>Pair</td>")));
    }

    void objectSelection()
    {
        auto view = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        // The object selector is the second QComboBox that findChildren returns.
        QComboBox* objects = view->findChildren<QComboBox*>().at(1);
        // Listed after the view was first shown, a name still fits its box.
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Switching to the twins database refills the selector with the long name of serial 22
        // after the view is already shown.
        view->setDatabase(twins->get());
        QCoreApplication::processEvents();  // the bar's layout follows
        // The 20 px beyond the text width leaves room for the box's frame and arrow.
        QVERIFY(objects->width() > objects->fontMetrics().horizontalAdvance(QStringLiteral("Truck;\"1\"")) + 20);
        view->setDatabase(db->get());
        // Back on the standard database, two objects are listed and Truck-1 stays selected.
        QCOMPARE(objects->count(), 2);
        QCOMPARE(objects->itemText(objects->currentIndex()), QStringLiteral("Truck-1"));
        // Index -1 is what the selector signals while it is being emptied, and it must keep the
        // current object.
        view->objectIndexChanged(-1);  // the selector while it is emptied
        QCOMPARE(view->objectId(), 1001);
        objects->setCurrentIndex(objects->findText(QStringLiteral("9")));
        QCOMPARE(view->objectId(), 9);
        // Object 9's reading at 02.03.2009 08:00:00 appears in either cell form.
        QVERIFY(view->documentHtml().contains(QStringLiteral("02.03.2009 08:00:00;")) ||
                view->documentHtml().contains(QStringLiteral(">02.03.2009 08:00:00<")));
        // A serial that the database no longer lists reads nothing and selects nothing.
        view->assignObjectId(12345);
        view->analyse();
        QCOMPARE(objects->itemText(objects->currentIndex()), QStringLiteral("9"));
    }

    void scaleSelectorAndShiftSettings()
    {
        // Settings stored under the application's organization and name, where the shift keys are
        // read from.
        QSettings settings(Settings::Organization, Settings::Application);
        settings.setValue(Settings::ShiftBeginKey, QStringLiteral("08:00"));
        settings.setValue(Settings::ShiftHourCountKey, 12);
        settings.sync();
        Report shift = rep();
        shift.UseScale = true;
        shift.ShiftWork = true;
        auto shiftView = openView<ReportTableView>(shift, db->get(), 1001, W("Truck-1"));
        auto plainView = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        Report held;
        // report() copies the view's current report into held. The scale interval equals the
        // 12-hour shift, and the period starts at the shift's 08:00.
        shiftView->report(held);
        QCOMPARE(held.ScaleIntervalValue, 12);
        QVERIFY(held.DataContinuity);
        QCOMPARE(text(shiftView->begin()).mid(10), QStringLiteral(" 08:00:00"));

        settings.setValue(Settings::ShiftBeginKey, QStringLiteral("06:30"));
        settings.setValue(Settings::ShiftHourCountKey, 8);
        settings.sync();
        const CommonData::DateTime plainBegin = plainView->begin();
        // On settingsChanged the shift view takes the 06:30 start and 8 hours, with both period
        // ends at 06:30. The plain view keeps its begin and stays without ShiftWork.
        emit mainWindow->settingsChanged();
        shiftView->report(held);
        QCOMPARE(held.ScaleIntervalValue, 8);
        QCOMPARE(text(shiftView->begin()).mid(10), QStringLiteral(" 06:30:00"));
        QCOMPARE(text(shiftView->end()).mid(10), QStringLiteral(" 06:30:00"));
        QCOMPARE(text(plainView->begin()), text(plainBegin));
        plainView->report(held);
        QVERIFY(!held.ShiftWork);

        // "День": a day scale of one.
        QComboBox* scales = plainView->findChildren<QComboBox*>().at(2);
        scales->setCurrentIndex(scales->findText(QStringLiteral("День")));
        plainView->report(held);
        QVERIFY(held.UseScale);
        // Choosing "День" turns the scale on with type 2 and value 1, and rows are then labelled
        // by date alone.
        QCOMPARE(held.ScaleIntervalType, 2);
        QCOMPARE(held.ScaleIntervalValue, 1);
        QVERIFY(plainView->documentHtml().contains(QStringLiteral(">01.03.2009<")));
        // Clearing the settings removes the shift keys, so no later test or run starts with them.
        settings.clear();
    }

    void analysisReadsWhileTheWindowRepaints()
    {
        // The records are read off the GUI thread: the progress notice shows
        // and the window's events run meanwhile; an update asked for then
        // waits for the analysis and runs once after it.
        auto view = openView<ReportGroupView>(grep(), db->get(), 0, Vaultra::AllGroupsName);
        bool noticeShown = false;
        bool ranDuringAnalysis = false;
        // A zero timer runs only when an event loop runs. Firing during analyse shows that events
        // run meanwhile, and it records whether a ProgressForm child was visible then.
        QTimer::singleShot(0, view.get(), [&] {
            ranDuringAnalysis = true;
            for (ProgressForm* form : view->findChildren<ProgressForm*>())
                noticeShown = noticeShown || form->isVisible();
        });
        // This updateView arrives mid-analysis. The total 67 checked below shows the finished
        // document was built after the analysis.
        QTimer::singleShot(0, view.get(), &ReportView::updateView);
        view->analyse();
        QVERIFY(ranDuringAnalysis);
        QVERIFY(noticeShown);
        // The progress notice is removed once analyse returns.
        QVERIFY(view->findChildren<ProgressForm*>().isEmpty());
        QVERIFY(view->documentHtml().endsWith(QStringLiteral("<b>67</b></td></tr></table>")));
    }

    void workArrivingDuringLoopsRunsAfterThem()
    {
        auto view = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        // While the update collects, an update, a settings change and another
        // object arrive; they run once the update is done.
        QTimer::singleShot(0, view.get(), &ReportView::actionUpdate);
        QTimer::singleShot(0, mainWindow.get(), &ViewTests::StandInMainWindow::settingsChanged);
        QComboBox* objects = view->findChildren<QComboBox*>().at(1);
        QTimer::singleShot(0, objects, [objects] { objects->setCurrentIndex(objects->findText(QStringLiteral("9"))); });
        view->updateView();
        QCOMPARE(view->objectId(), 9);
        QVERIFY(view->documentHtml().contains(QStringLiteral(">02.03.2009 08:00:00<")));
        QVERIFY(view->documentHtml().contains(QStringLiteral("<b>7</b>")));

        // During an export: updates wait, a second export is refused, the
        // file is complete.
        auto table = openView<ReportTableView>(rep(), db->get(), 1001, W("Truck-1"));
        AnsweringDialogs dialogs;
        dialogs.fileAnswer = file("busy.csv");
        // The queued update, the second export and the settings change all arrive during this
        // export.
        QTimer::singleShot(0, table.get(), &ReportView::actionUpdate);
        QTimer::singleShot(0, table.get(), &ReportDocumentView::actionExportToExcel);
        QTimer::singleShot(0, mainWindow.get(), &ViewTests::StandInMainWindow::settingsChanged);
        table->actionExportToExcel();
        // A single filter record means only one file dialog opened, so the second export was
        // refused.
        QCOMPARE(dialogs.filters.size(), 1);
        QCOMPARE(exportedLines(dialogs.fileAnswer).size(), 11);
        QCOMPARE(exportedLines(dialogs.fileAnswer).at(6), QStringLiteral("01.03.2009 10:20:00;30;"));

        auto group = openView<ReportGroupView>(grep(), db->get(), 0, Vaultra::AllGroupsName);
        dialogs.fileAnswer = file("busy-group.csv");
        QTimer::singleShot(0, group.get(), &ReportView::actionUpdate);
        // An update queued during the group export waits. The file has the 8 lines of groupReport,
        // and the document still totals 67.
        group->actionExportToExcel();
        QCOMPARE(exportedLines(dialogs.fileAnswer).size(), 8);
        QVERIFY(group->documentHtml().contains(QStringLiteral("<b>67</b>")));
    }
};

int main(int argc, char** argv)
{
    // ViewTests::runTests gets the test object and the command line, and its result becomes the
    // exit code.
    DocumentViewsTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "DocumentViewsTest.moc"
