// SPDX-License-Identifier: GPL-3.0-or-later
// The bar over the main window's log that names the parameter file's values
// not read, on Qt's offscreen platform under a locale with a decimal comma.
#include "ui/TForm1.h"
#include "tests/support/test_support.h"
#include "tests/ui/scripted_dialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QtTest>

#include <clocale>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using modalsynth::test::TempDir;

class RecordingPresenter : public MessagePresenter {
public:
    explicit RecordingPresenter(QStringList& messages) : messages_(messages) {}
    void ShowMessage(const std::string& text) override { messages_ << QString::fromStdString(text); }
    void ShowError(const std::string& text) override { messages_ << QString::fromStdString(text); }

private:
    QStringList& messages_;
};

// The shipped plant with part written with a point and u0 with text after it.
const std::string kPointFile = "[Data]\nx1=1\nf0=5e-1\nKu=2\nKf=1\npart=0.015\nu0=10\n"
                               "[L1P]\na2=1e-2\na1=2e-1\n[alfa]\nalfa1=5\nalfa2=15\nalfastep=5e-1\n"
                               "[Model]\nfactor=10\ntfinite=5\n";

std::string Contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class UnreadValuesBarTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TForm1> form;
    QStringList messages;
    ScriptedDialogs::Script script;

    void Open(const std::string& parameters)
    {
        dir = std::make_unique<TempDir>();
        form = std::make_unique<TForm1>(dir->Write("modalsynth.txt", parameters), nullptr,
                                        std::make_unique<RecordingPresenter>(messages),
                                        [this] { return std::make_unique<ScriptedDialogs>(script); });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    QWidget* Bar() { return form->findChild<QWidget*>(QStringLiteral("UnreadValuesBar")); }
    QString Summary() { return form->findChild<QLabel*>(QStringLiteral("UnreadSummary"))->text(); }

private slots:
    void initTestCase()
    {
        // The test runs under the locale with a decimal comma; no silent fallback.
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        QVERIFY2(numeric != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0,
                 "the test needs LC_ALL=ru_RU.UTF-8 installed");
    }
    void cleanup()
    {
        form.reset();
        dir.reset();
        messages.clear();
        script = {};
    }

    void namesEachValueNotReadWithoutTouchingTheLog()
    {
        Open(kPointFile);
        QVERIFY(Bar() != nullptr);
        QTRY_VERIFY(Bar()->isVisible());
        QVERIFY2(Summary().contains(QStringLiteral("[Data] part")), qPrintable(Summary()));
        QVERIFY(!Summary().contains(QStringLiteral("[Data] u0")));
        // The log shows what it showed before: nothing before a command.
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(), QString());
        // The log stands below the bar, not under it.
        const QWidget* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo->geometry().top() >= Bar()->geometry().bottom());

        form->findChild<QPushButton*>(QStringLiteral("UnreadDetailsButton"))->click();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QStringLiteral("[Data] part=0.015 не прочитано")), qPrintable(messages[0]));
    }

    void cleanFileShowsNoBar()
    {
        Open("[Data]\nx1=1\nKu=2\npart=15e-3\nu0=10\n[L1P]\na2=1e-2\na1=2e-1\n");
        QVERIFY(Bar() != nullptr);
        QVERIFY(Bar()->isHidden());
    }

    // A line the reader passes over is named as the command line's --strict
    // names it; a key left out is not (the editor shows its default).
    void namesALineTheReaderSkips()
    {
        std::string text = kPointFile;
        text.replace(text.find("part=0.015"), 10, "part=15e-3");
        text.erase(text.find("x1=1\n"), 5);
        Open(text + "Ku 3\n");
        QTRY_VERIFY_WITH_TIMEOUT(Bar()->isVisible(), 10000);
        QCOMPARE(Summary(), QStringLiteral("Значения файла параметров не прочитаны: строка 17 «Ku 3» — не заголовок "
                                           "раздела, не «ключ=значение» и не комментарий"));
        form->findChild<QPushButton*>(QStringLiteral("UnreadDetailsButton"))->click();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0], QStringLiteral("Предупреждение: строка 17 «Ku 3» пропущена (не заголовок раздела, не "
                                             "«ключ=значение» и не комментарий)"));
    }

    void fixRewritesTheFileInTheRegionalSpelling()
    {
        Open(kPointFile);
        QTRY_VERIFY(Bar()->isVisible());
        form->findChild<QPushButton*>(QStringLiteral("UnreadFixButton"))->click();
        QVERIFY(form->Editor() != nullptr);
        QTRY_VERIFY(Bar()->isHidden());
        QVERIFY(Contents(dir->Path() / "modalsynth.txt").find("part=0,015\n") != std::string::npos);
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->geometry().top(), 384);  // as designed
    }

    void staysUntilTheFileReadsClean()
    {
        const auto replaceFile = [this](const std::string& text) {
            {
                std::ofstream out(dir->Path() / "modalsynth.txt.new");
                out << text;
            }
            std::filesystem::rename(dir->Path() / "modalsynth.txt.new", dir->Path() / "modalsynth.txt");
        };
        std::string text = kPointFile;
        text.replace(text.find("u0=10"), 5, "u0=10 В");
        Open(text);
        QTRY_VERIFY(Bar()->isVisible());
        QVERIFY(Summary().contains(QStringLiteral("[Data] part")));
        QVERIFY(Summary().contains(QStringLiteral("[Data] u0")));
        // One fixed on disk: the other stays named.
        replaceFile(kPointFile);
        QTRY_VERIFY2(!Summary().contains(QStringLiteral("[Data] u0")), qPrintable(Summary()));
        QVERIFY(Bar()->isVisible());
        QVERIFY(Summary().contains(QStringLiteral("[Data] part")));
        // Both fixed: the bar goes, and the log takes its designed place back.
        text = kPointFile;
        text.replace(text.find("part=0.015"), 10, "part=15e-3");
        replaceFile(text);
        QTRY_VERIFY2(Bar()->isHidden(), qPrintable(Summary()));
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->geometry().top(), 384);
    }
};

QTEST_MAIN(UnreadValuesBarTest)
#include "unread_values_bar_test.moc"
