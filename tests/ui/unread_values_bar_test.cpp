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
const std::string kPointFile = "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.015\nu0=10\n"
                               "[L1P]\na2=1e-2\na1=2e-1\n[alfa]\nalfa1=5\nalfa2=15\nalfastep=5e-1\n"
                               "[Model]\nfactor=10\ntfinite=5\n";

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

    void staysUntilTheFileReadsClean()
    {
        Open(kPointFile + "[Design]\nc2=2.5x\n");
        QTRY_VERIFY(Bar()->isVisible());
        QVERIFY(Summary().contains(QStringLiteral("[Design] c2")));
        // The fix rewrites part in the regional spelling and saves; c2 stays unread.
        form->findChild<QPushButton*>(QStringLiteral("UnreadFixButton"))->click();
        QVERIFY(form->Editor() != nullptr);
        QTRY_VERIFY2(!Summary().contains(QStringLiteral("[Data] part")), qPrintable(Summary()));
        QVERIFY(Bar()->isVisible());
        QVERIFY(Summary().contains(QStringLiteral("[Design] c2")));
        // Fixed on disk by other means: the bar goes, and the log takes its place back.
        {
            std::ofstream out(dir->Path() / "modalsynth.txt.new");
            out << kPointFile.substr(0, kPointFile.find("part=")) << "part=15e-3\nu0=10\n[L1P]\na2=1e-2\na1=2e-1\n";
        }
        std::filesystem::rename(dir->Path() / "modalsynth.txt.new", dir->Path() / "modalsynth.txt");
        QTRY_VERIFY(Bar()->isHidden());
        // The designed place of the log.
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->geometry().top(), 384);
    }
};

QTEST_MAIN(UnreadValuesBarTest)
#include "unread_values_bar_test.moc"
