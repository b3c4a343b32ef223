// SPDX-License-Identifier: GPL-3.0-or-later
// "Отчёт…" of the main window and of the window "Переходный процесс" on Qt's
// offscreen platform: the report written from the window equals the command
// line's report of the same file and alfa in every number.
#include "ui/TForm1.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtTest/QtTest>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using modalsynth::test::TempDir;

class RecordingPresenter : public MessagePresenter {
public:
    explicit RecordingPresenter(QStringList& errors) : errors_(errors) {}
    void ShowMessage(const std::string&) override {}
    void ShowError(const std::string& text) override { errors_ << QString::fromStdString(text); }

private:
    QStringList& errors_;
};

// Chooses the given paths in turn and records the names offered and the
// errors; answers the title block's fields with `identity` (the prefilled
// ones when empty) or cancels them, and records the prefilled ones.
class ScriptedReportDialogs : public ReportDialogs {
public:
    struct Script {
        QList<std::filesystem::path> paths;
        QStringList offered, errors;
        std::optional<modalsynth::ReportIdentity> identity;
        bool cancelIdentity = false;
        std::vector<modalsynth::ReportIdentity> prefilled;
    };
    explicit ScriptedReportDialogs(Script& script) : script_(script) {}
    std::optional<std::filesystem::path> AskReportPath(const QString& defaultName) override
    {
        script_.offered << defaultName;
        if (script_.paths.isEmpty())
            return std::nullopt;
        return script_.paths.takeFirst();
    }
    void ShowError(const QString& text) override { script_.errors << text; }
    std::optional<modalsynth::ReportIdentity> AskIdentity(const modalsynth::ReportIdentity& prefilled) override
    {
        script_.prefilled.push_back(prefilled);
        if (script_.cancelIdentity)
            return std::nullopt;
        return script_.identity.value_or(prefilled);
    }

private:
    Script& script_;
};

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The output of a program, which must exit 0.
QByteArray Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The text of a report without its line of date and time, which differs.
QStringList ReportText(const std::filesystem::path& pdf)
{
    QStringList lines = QString::fromUtf8(Output("pdftotext", {"-layout", "-enc", "UTF-8",
                                                               QString::fromStdString(pdf.string()), "-"}))
                            .split('\n');
    lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("Дата и время")); });
    return lines;
}

// The numbers with a decimal point in a text, signs kept: "-7.5000", "0.15543".
QStringList DecimalNumbers(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d+"));
    QStringList numbers;
    for (const QRegularExpressionMatch& match : number.globalMatch(text))
        numbers << match.captured();
    return numbers;
}

// The design's JSON attached to a PDF.
std::string AttachedJson(const std::filesystem::path& pdf, const std::filesystem::path& folder)
{
    Output("pdfdetach", {"-save", "1", "-o", QString::fromStdString((folder / "attached.json").string()),
                         QString::fromStdString(pdf.string())});
    return FileBytes(folder / "attached.json");
}

}  // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TForm1> form;
    QStringList errors;
    ScriptedReportDialogs::Script script;
    std::filesystem::path params;

    void Open()
    {
        dir = std::make_unique<TempDir>();
        params = dir->Write("modalsynth.txt", FileBytes(MODALSYNTH_SHIPPED_FILE));
        errors.clear();
        script = {};
        form = std::make_unique<TForm1>(params, nullptr, std::make_unique<RecordingPresenter>(errors));
        form->Reports()->SetDialogs(std::make_unique<ScriptedReportDialogs>(script));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // The command line's report of the same file as PDF.
    std::filesystem::path CliReport(const QStringList& alfa)
    {
        const std::filesystem::path pdf = dir->Path() / "cli.pdf";
        Output(MODALSYNTH_CLI, QStringList{"--params", QString::fromStdString(params.string()), "--pdf",
                                           QString::fromStdString(pdf.string()), "report"} + alfa);
        return pdf;
    }

    // The design view at alfa = 7.5, switched to the Butterworth pattern
    // once its first design is shown.
    ResponseWindow* ButterworthViewAt7_5()
    {
        Open();
        form->OpenResponseWindow(7.5f);
        ResponseWindow* response = form->Response();
        if (!QTest::qWaitFor([&] { return response->ShownCount() == 1; }, 120000))
            return response;
        auto* choice = response->findChild<QComboBox*>(QStringLiteral("formChoice"));
        choice->setCurrentIndex(choice->findData(static_cast<int>(modalsynth::PoleForm::Butterworth)));
        (void)QTest::qWaitFor([&] { return response->ShownCount() == 2; }, 120000);  // the caller checks
        return response;
    }

private slots:
    void theDefaultFileNameNamesTheVariantAndTheStudent()
    {
        const QString date = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(ReportSaver::DefaultName(13.0f, {"Иванов  И. И.", "АУ-21", "07", "", ""}),
                 QStringLiteral("modalsynth-report-вариант07-Иванов_И._И.-alfa13-") + date + QStringLiteral(".pdf"));
        // Nothing that would make a folder or a name other systems refuse.
        QCOMPARE(ReportSaver::DefaultName(std::nullopt, {"a/b\\c:d*\"e\tf", "", "", "", ""}),
                 QStringLiteral("modalsynth-report-abcde_f-alfaопт-") + date + QStringLiteral(".pdf"));
        QCOMPARE(ReportSaver::DefaultName(7.5f), QStringLiteral("modalsynth-report-alfa7.5-") + date + QStringLiteral(".pdf"));
    }

    void reportItemStandsLastBelowTheSeparatorWithCtrlR()
    {
        Open();
        // Last of the commands; only the user guide stands below it.
        const QList<QAction*> actions = form->PopupMenu1()->actions();
        QAction* report = actions.at(actions.size() - 2);
        QCOMPARE(report->text(), QStringLiteral("Отчёт…"));
        QCOMPARE(report->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QVERIFY(actions.at(2)->isSeparator());
        QVERIFY(actions.indexOf(report) > 2);
        QCOMPARE(actions.last()->text(), QStringLiteral("Справка"));
    }

    void ctrlRWritesTheOptimumsReportEqualToTheCommandLines()
    {
        Open();
        const std::filesystem::path pdf = dir->Path() / "window.pdf";
        script.paths << pdf;
        QSignalSpy saved(form->Reports(), &ReportSaver::Saved);
        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 120000);
        QCOMPARE(script.errors, QStringList());
        QVERIFY(QRegularExpression(QStringLiteral("^modalsynth-report-alfa[^-]+-\\d{4}-\\d\\d-\\d\\d\\.pdf$"))
                    .match(script.offered.value(0))
                    .hasMatch());
        const std::filesystem::path cli = CliReport({});
        QCOMPARE(ReportText(pdf), ReportText(cli));
        QCOMPARE(AttachedJson(pdf, dir->Path()), AttachedJson(cli, dir->Path()));
        QCOMPARE(TestFolderEntries(), (QStringList{"attached.json", "cli.pdf", "modalsynth.txt", "window.pdf"}));
    }

    void designViewReportsItsAlfaAsHtml()
    {
        Open();
        form->OpenResponseWindow(7.5f);
        ResponseWindow* response = form->Response();
        QTRY_COMPARE_WITH_TIMEOUT(response->ShownCount(), 1, 120000);
        const QList<QAction*> actions = response->ChartMenu()->actions();
        QCOMPARE(actions.last()->text(), QStringLiteral("Отчёт…"));
        const std::filesystem::path html = dir->Path() / "window.html";
        script.paths << html;
        QSignalSpy saved(form->Reports(), &ReportSaver::Saved);
        actions.last()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 120000);
        QVERIFY(script.offered.value(0).startsWith(QStringLiteral("modalsynth-report-alfa7.5-")));
        const std::string text = FileBytes(html);
        QVERIFY(text.starts_with("<!DOCTYPE html>"));
        QVERIFY(text.find("alfa = 7.5 1/с (задана)") != std::string::npos);
        QVERIFY(text.find("alfa=7.50000 Ke=") != std::string::npos);
    }

    // The report is the view's design: its pattern (Butterworth: W = 2 alfa,
    // so Ke = a2 W^3 / Ku = 0.01 * 15^3 / 2 = 16.875 at alfa = 7.5), its
    // spread percent and its switches (clipping off, spread on).
    void designViewReportTakesTheViewsPatternSpreadAndSwitches()
    {
        ResponseWindow* response = ButterworthViewAt7_5();
        QCOMPARE(response->ShownCount(), 2);
        response->findChild<QDoubleSpinBox*>(QStringLiteral("spreadPercent"))->setValue(20);
        response->findChild<QCheckBox*>(QStringLiteral("spreadSwitch"))->setChecked(true);
        response->findChild<QCheckBox*>(QStringLiteral("clipSwitch"))->setChecked(false);

        const std::filesystem::path html = dir->Path() / "window.html";
        script.paths << html;
        QSignalSpy saved(form->Reports(), &ReportSaver::Saved);
        response->ChartMenu()->actions().last()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 120000);
        const std::string text = FileBytes(html);
        QVERIFY(text.find("alfa=7.50000 Ke=16.87500") != std::string::npos);
        QVERIFY(text.find("Баттерворта") != std::string::npos);
        QVERIFY(text.find("Разброс параметров объекта") != std::string::npos);
        QVERIFY(text.find("Разброс ±20.0") != std::string::npos);
        QVERIFY(text.find("С ограничением |u|") == std::string::npos);
    }

    // The report of a Butterworth design made through the view's own "Отчёт…"
    // holds every number the view's panels show: the text beside the response
    // (coefficients, metrics, poles, the true degree of stability) and the
    // margins named in the Bode chart's legend, with the same digits; and the
    // design itself, computed here.
    void butterworthReportFromTheViewHoldsTheViewsNumbers()
    {
        ResponseWindow* response = ButterworthViewAt7_5();
        QCOMPARE(response->ShownCount(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(response->Frequency().Current() && response->Frequency().ShownAlfa() == 7.5f, 120000);
        const QString shown = response->ReportText();
        // Butterworth at alfa = 7.5: w = 2 alfa = 15, poles -w and -w/2 ± j·w·sin 60°,
        // Ke = a2·w³ / Ku = 0.01 · 15³ / 2.
        const double w = 15;
        QVERIFY(shown.contains(QStringLiteral("Ke=") + QString::number(0.01 * w * w * w / 2, 'f', 5)));
        QVERIFY(shown.contains(QStringLiteral("-7.5000 ± ") + QString::number(w * std::sqrt(3.0) / 2, 'f', 4) + 'j'));

        const std::filesystem::path pdf = dir->Path() / "window.pdf";
        script.paths << pdf;
        QSignalSpy saved(form->Reports(), &ReportSaver::Saved);
        response->ChartMenu()->actions().last()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 120000);
        const QString report = ReportText(pdf).join(' ').simplified();
        QVERIFY(report.contains(QStringLiteral("alfa = 7.5 1/с (задана)")));
        QVERIFY(report.contains(QStringLiteral("Баттерворта (form=butterworth)")));
        QVERIFY(report.contains(QStringLiteral("c2 = 2.0000, c1 = 2.0000")));

        // Every decimal number of the panels, as a whole number of the report.
        QStringList numbers = DecimalNumbers(shown);
        QCOMPARE_GE(numbers.size(), 30);
        QStringList legend;
        for (const QLegendMarker* marker : response->Frequency().Chart().PhaseCrossovers()->chart()->legend()->markers())
            legend << marker->label();
        const QStringList margins = DecimalNumbers(legend.filter(QStringLiteral("запас по фазе")).join(' '));
        QVERIFY(!margins.isEmpty());
        numbers << margins.first();  // the phase margin in degrees, as the report's table gives it
        QStringList missing;
        for (const QString& number : numbers) {
            const QRegularExpression whole(QStringLiteral("(?<![\\d.])") + QRegularExpression::escape(number) +
                                           QStringLiteral("(?![\\d])"));
            if (!whole.match(report).hasMatch())
                missing << number;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    // The window's reports of a design view (Butterworth, spread on, the
    // clipped loop off) pass verify as they are, the title block's fields
    // typed with a space after them too, as HTML and as PDF.
    void windowReportsPassVerify()
    {
        ResponseWindow* response = ButterworthViewAt7_5();
        QCOMPARE(response->ShownCount(), 2);
        response->findChild<QCheckBox*>(QStringLiteral("spreadSwitch"))->setChecked(true);
        response->findChild<QCheckBox*>(QStringLiteral("clipSwitch"))->setChecked(false);
        script.identity = modalsynth::ReportIdentity{"Иванов И. И. ", "АУ-21 ", "07", "Петров & <Сидоров>", ""};
        const std::filesystem::path html = dir->Path() / "window.html";
        const std::filesystem::path pdf = dir->Path() / "window.pdf";
        script.paths << html << pdf;
        QSignalSpy saved(form->Reports(), &ReportSaver::Saved);
        response->ChartMenu()->actions().last()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 120000);
        response->ChartMenu()->actions().last()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 120000);
        QCOMPARE(script.errors, QStringList());
        QProcess verify;
        verify.start(MODALSYNTH_CLI, {"verify", QString::fromStdString(html.string()), QString::fromStdString(pdf.string())});
        QVERIFY(verify.waitForFinished(120000));
        QVERIFY2(verify.exitCode() == 0,
                 (verify.readAllStandardOutput() + verify.readAllStandardError()).constData());
    }

    // The title block's fields come prefilled from the file's [Report]; what
    // the dialog changes stands in this report only, the file is left as it
    // is; cancelling the fields writes nothing.
    void theTitleBlockIsAskedPrefilledAndChangedForThisReportOnly()
    {
        Open();
        const std::string withIdentity = FileBytes(MODALSYNTH_SHIPPED_FILE) + "\n[Report]\nstudent=Иванов И. И.\nvariant=3\n";
        params = dir->Write("modalsynth.txt", withIdentity);
        form = std::make_unique<TForm1>(params, nullptr, std::make_unique<RecordingPresenter>(errors));
        form->Reports()->SetDialogs(std::make_unique<ScriptedReportDialogs>(script));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        script.cancelIdentity = true;
        script.paths << dir->Path() / "cancelled.pdf";
        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(script.prefilled.size(), std::size_t{1});
        QCOMPARE(script.prefilled[0].student, std::string("Иванов И. И."));
        QCOMPARE(script.prefilled[0].variant, std::string("3"));
        QVERIFY(script.offered.isEmpty());

        script.cancelIdentity = false;
        modalsynth::ReportIdentity changed = script.prefilled[0];
        changed.student = "Петрова А. Б.";
        changed.group = "АУ-21";
        script.identity = changed;
        const std::filesystem::path pdf = dir->Path() / "window.pdf";
        script.paths = {pdf};
        QSignalSpy saved(form->Reports(), &ReportSaver::Saved);
        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 120000);
        const QString text = ReportText(pdf).join(' ').simplified();
        QVERIFY(text.contains(QStringLiteral("Выполнил(а) Петрова А. Б.")));
        QVERIFY(text.contains(QStringLiteral("Группа АУ-21")));
        QVERIFY(text.contains(QStringLiteral("Вариант 3")));
        QVERIFY(!text.contains(QStringLiteral("Иванов")));
        QCOMPARE(FileBytes(params), withIdentity);
        QVERIFY(!std::filesystem::exists(dir->Path() / "cancelled.pdf"));
    }

    void aFileThatCannotBeWrittenIsNamedWithTheReason()
    {
        Open();
        const std::filesystem::path blocked = dir->Write("blocker", "x") / "report.pdf";
        script.paths << blocked << params;
        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(script.errors.size(), 1, 120000);
        QVERIFY2(script.errors[0].contains(QString::fromStdString(blocked.parent_path().string())), qPrintable(script.errors[0]));
        form->PopupMenu1()->findChild<QAction*>(QStringLiteral("ReportItem"))->trigger();
        QTRY_COMPARE(script.errors.size(), 2);
        QVERIFY(script.errors[1].contains(QStringLiteral("это файл параметров")));
        QCOMPARE(FileBytes(params), FileBytes(MODALSYNTH_SHIPPED_FILE));
        QCOMPARE(TestFolderEntries(), (QStringList{"blocker", "modalsynth.txt"}));
    }

    void cleanup() { form.reset(); }

private:
    QStringList TestFolderEntries() const
    {
        QStringList names;
        for (const auto& entry : std::filesystem::directory_iterator(dir->Path()))
            names << QString::fromStdString(entry.path().filename().string());
        names.sort();
        return names;
    }
};

QTEST_MAIN(ReportWindowTest)
#include "report_window_test.moc"
