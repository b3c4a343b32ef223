// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows write and draw, on Qt's offscreen platform: no file
// written from a window replaces an input (the file byte for byte as it was),
// a path is kept as its bytes and shown escaped, a design's name is drawn as
// the text it is and kept short, and the window's texts are Russian.
#include "ui/TForm1.h"
#include "tests/ui/design_view_under_test.h"
#include "params/file_store.h"
#include "ui/given_parameter_file.h"
#include "ui/kept_inputs.h"
#include "ui/qt_translations.h"
#include "tests/ui/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QTranslator>
#include <QtTest/QtTest>

#include <cstdlib>

namespace {

using modalsynth::test::kExampleFile;

// An unreadable file yields a marker text instead of an error, so a comparison with the expected
// content fails and prints it.
std::string Bytes(const std::filesystem::path& file)
{
    return modalsynth::ReadWholeFile(file).value_or("(no file)");
}

// The example with one key's value replaced.
std::string ExampleWith(const std::string& key, const std::string& value)
{
    std::string text = kExampleFile;
    // The search takes the first "key=" in the text, and the key must be there: with no match,
    // replace throws std::out_of_range. The value is cut up to the line break, which stays, so
    // ("Ku", "4") leaves the line "Ku=4" and its neighbours untouched.
    const std::size_t at = text.find(key + "=");
    text.replace(at, text.find('\n', at) - at, key + "=" + value);
    return text;
}

// Points the per-user parameter file into `folder` while it lives.
class UserConfigIn {
public:
    explicit UserConfigIn(const std::filesystem::path& folder)
    {
        // The value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~UserConfigIn()
    {
        // A variable that was unset is removed again, not left behind as an empty string, so later
        // tests see the environment they started with.
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    // Empty when the variable was not set at all; a variable set to "" is kept as an empty string.
    std::optional<std::string> old_;
};

}  // namespace

// The fixture base supplies the window, its temporary folder and the helpers that open and search
// them. QObject has to stay the first base, as moc requires. Tests that need scripted dialogs
// build a TForm1 of their own and use only the folder.
class WindowSafetyTest : public QObject, private DesignViewUnderTest {
    Q_OBJECT

private:
    // The design view at alfa = 8 with its design remembered.
    StoredDesignsPanel& RememberOne()
    {
        ResponseWindow& view = Open(kExampleFile, 8);
        // The design appears some time after the view opens, so this waits up to a minute for one
        // shown curve and an idle view. qFatal stands in for QVERIFY, whose bare return does not
        // compile in a function that returns a reference.
        if (!QTest::qWaitFor([&] { return view.ShownCount() == 1 && !view.Busy(); }, 60000))
            qFatal("the design was not shown");
        // Remembering puts the design first in the panel, which is why the tests below edit row 0
        // and read All()[0].
        view.Remember();
        return *view.Stored();
    }

    // The texts drawn in the design view's scenes.
    QStringList DrawnTexts() const
    {
        QStringList texts;
        // Text is read back as displayed: had a name been set as HTML, its tags would be gone from
        // toPlainText(). That is what lets the markup test tell the two apart.
        for (QChartView* view : window->findChildren<QChartView*>())
            for (QGraphicsItem* item : view->scene()->items())
                if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                    texts << text->toPlainText();
        return texts;
    }

private slots:
    void cleanup()
    {
        // The window goes before the folder that holds its parameter file. This runs after each
        // data row too, and does nothing for a test that opened no window.
        window.reset();
        dir.reset();
    }

    void storedDesignsNeverReplaceTheParameterFile_data()
    {
        QTest::addColumn<QString>("how");
        // Four ways for a path to reach the same file; comparing the paths as text would catch
        // only the first.
        for (const char* how : {"itself", "symbolic link", "through ..", "hard link"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void storedDesignsNeverReplaceTheParameterFile()
    {
        QFETCH(QString, how);
        StoredDesignsPanel& stored = RememberOne();
        QCOMPARE(stored.Designs().All().size(), std::size_t{1});
        const std::filesystem::path file = dir->Path() / "modalsynth.txt";
        const std::string before = Bytes(file);
        // The row "itself" matches no branch below and keeps this target.
        std::filesystem::path target = file;
        if (how == "symbolic link") {
            target = dir->Path() / "designs.json";
            std::filesystem::create_symlink(file, target);
        } else if (how == "through ..") {
            // The folder must exist, since the system walks through "sub" before it applies "..".
            std::filesystem::create_directory(dir->Path() / "sub");
            target = dir->Path() / "sub" / ".." / "modalsynth.txt";
        } else if (how == "hard link") {
            target = dir->Path() / "designs.json";
            // A hard link is a full name of its own, so resolving links and ".." does not lead
            // back to the parameter file; only the identity of the file shows that they are one.
            std::filesystem::create_hard_link(file, target);
        }
        // SaveTo returns a value when it did not save and nothing on success.
        QVERIFY(stored.SaveTo(target).has_value());
        // Only the start and end of the message are compared, because the path between them
        // differs with the row and the temporary folder.
        QVERIFY2(stored.StatusText().startsWith(QStringLiteral("Не сохранено: «")) &&
                     stored.StatusText().endsWith(QStringLiteral("» — это файл параметров; он не будет перезаписан")),
                 qPrintable(stored.StatusText()));
        QCOMPARE(Bytes(file), before);
        // Another file takes them.
        QVERIFY(!stored.SaveTo(dir->Path() / "other.json"));
        QVERIFY(Bytes(dir->Path() / "other.json").find("\"stored_designs\"") != std::string::npos);
        QCOMPARE(Bytes(file), before);
    }

    void noWindowOutputReplacesTheUsersOrTheShippedFile()
    {
        StoredDesignsPanel& stored = RememberOne();
        // The variable is redirected only after the view is open, so the refusal below must hold
        // for a per-user path that came into effect later.
        const UserConfigIn config(dir->Path() / "config");
        const std::filesystem::path user = dir->Path() / "config" / "modalsynth" / "modalsynth.txt";
        std::filesystem::create_directories(user.parent_path());
        modalsynth::WriteFileAtomically(user, "[Data]\nKu=5\n");
        QVERIFY(stored.SaveTo(user).has_value());
        QCOMPARE(Bytes(user), std::string("[Data]\nKu=5\n"));
        // Pictures and reports ask the same question before they write.
        QVERIFY(OutputRefusal(user).has_value());
        // OutputRefusal gets nothing but a path, so it knows of the open window's file from state
        // kept outside the call.
        QVERIFY(OutputRefusal(dir->Path() / "modalsynth.txt").has_value());
        QVERIFY(!OutputRefusal(dir->Path() / "picture.png").has_value());
        // A device replaces nothing.
        QVERIFY(!OutputRefusal("/dev/null").has_value());
    }

    void theEditorsSaveAsKeepsToItsOwnFile()
    {
        dir = std::make_unique<modalsynth::test::TempDir>();
        const UserConfigIn config(dir->Path() / "config");
        const std::filesystem::path user = dir->Path() / "config" / "modalsynth" / "modalsynth.txt";
        std::filesystem::create_directories(user.parent_path());
        modalsynth::WriteFileAtomically(user, "[Data]\nKu=5\n");
        // Declared before the form, whose dialogs hold a reference to it: locals are destroyed in
        // reverse order, so the script outlives them.
        ScriptedDialogs::Script script;
        const std::filesystem::path file = dir->Write("modalsynth.txt", kExampleFile);
        TForm1 form(file, nullptr, nullptr, [&script] { return std::make_unique<ScriptedDialogs>(script); });
        form.OpenParameterEditor();
        ParameterEditor* editor = form.Editor();
        QVERIFY(editor != nullptr);
        // The per-user file is another input: refused, whatever a dialog said.
        script.savePaths = {user};
        // This uses up the only scripted path. If the editor asked again after the refusal, the
        // empty list would answer as a cancelled dialog.
        editor->SaveAs();
        QCOMPARE(script.errors.size(), 1);
        QVERIFY2(script.errors[0].contains(QStringLiteral("это файл параметров; он не будет перезаписан")),
                 qPrintable(script.errors[0]));
        QCOMPARE(Bytes(user), std::string("[Data]\nKu=5\n"));
        // Its own file, and a new one, it writes.
        const std::filesystem::path copy = dir->Path() / "copy.txt";
        // Taken in order: the first SaveAs gets the editor's own file, the second the new one. The
        // error count staying at 1 shows that both were accepted.
        script.savePaths = {file, copy};
        editor->SaveAs();
        editor->SaveAs();
        QCOMPARE(script.errors.size(), 1);
        // Ku=2 is the example's value, while the per-user file has Ku=5, so the copy came from the
        // editor's own file.
        QVERIFY(Bytes(copy).find("Ku=2") != std::string::npos);
        editor->close();
    }

    void aPathThatIsNotUtf8IsReadSavedAndShownEscaped()
    {
        dir = std::make_unique<modalsynth::test::TempDir>();
        // The byte 0xFF never occurs in valid UTF-8, so a path that passed through a text
        // conversion would no longer name this folder.
        const std::filesystem::path folder = dir->Path() / std::string("dir\xFF");
        std::filesystem::create_directory(folder);
        const std::filesystem::path file = folder / "p.txt";
        modalsynth::WriteFileAtomically(file, ExampleWith("Ku", "4"));
        // The command line's bytes come through as they are.
        const std::string given = file.native();
        const char* argv[] = {"modalsynth", "--params", given.c_str()};
        // Equality of the paths means equality of their bytes, so a replacement character in place
        // of 0xFF would fail here.
        QCOMPARE(GivenParameterFile(3, argv), std::optional(file));

        ScriptedDialogs::Script script;
        TForm1 form(file, nullptr, nullptr, [&script] { return std::make_unique<ScriptedDialogs>(script); });
        form.show();
        form.OpenResponseWindow(13);
        ResponseWindow* view = form.Response();
        QTRY_COMPARE_WITH_TIMEOUT(view->ShownCount(), 1, 60000);
        // The changed Ku proves that the file itself was read, not a default or the plain example.
        QCOMPARE(view->ShownParameters().Ku, 4.0f);
        // Ke = part · alfa³ / Ku = 0.01 · 2197 / 4
        QVERIFY2(view->ReportText().contains(QStringLiteral("Ke=5.49250")), qPrintable(view->ReportText()));
        // The doubled backslash makes the expected text show the single byte as the four
        // characters \xFF.
        const QString shown = QStringLiteral("dir\\xFF/p.txt");
        const QString fileLine = view->findChild<QLabel*>("parametersLine")->text();
        QVERIFY2(fileLine.startsWith(QStringLiteral("Файл: ")) && fileLine.contains(shown), qPrintable(fileLine));

        form.OpenParameterEditor();
        ParameterEditor* editor = form.Editor();
        QVERIFY(editor->findChild<QLabel*>("fileLabel")->text().contains(shown));
        auto* u0 = editor->findChild<QLineEdit*>("edit_u0");
        // With the old value selected, the typed 7 replaces it instead of adding a digit.
        u0->selectAll();
        QTest::keyClicks(u0, "7");
        editor->Save();
        QVERIFY2(script.errors.isEmpty(), qPrintable(script.errors.join('\n')));
        QVERIFY(Bytes(file).find("u0=7") != std::string::npos);
        QVERIFY(editor->findChild<QLabel*>("status")->text().contains(shown));
        // No other folder was made for it.
        QCOMPARE(modalsynth::test::FolderContent(dir->Path()), std::vector<std::filesystem::path>{folder.filename()});
        // The open response window must follow the saved file by itself; nothing here reopens it.
        QTRY_COMPARE_WITH_TIMEOUT(view->ShownParameters().u0, 7.0f, 60000);
        // And the file is an input no other output may replace.
        QVERIFY2(OutputRefusal(file).value_or(QString()).contains(shown), qPrintable(OutputRefusal(file).value_or("")));
        editor->close();
    }

    void aNameWithMarkupIsDrawnAsItsText()
    {
        StoredDesignsPanel& stored = RememberOne();
        // Each piece would change if read as HTML: the tags would vanish and "&amp;" would turn
        // into "&".
        const QString markup =
            QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\"><font size=7>BIG</font> & &amp; co");
        // Setting the item's text fires the table's change signal, as typing into the cell does.
        stored.Table()->item(0, 1)->setText(markup);
        QCOMPARE(QString::fromStdString(stored.Designs().All()[0].name), markup);
        for (const WrappedLegend* legend : {&window->Response().Legend(), &window->PoleMap().Legend()}) {
            QStringList labels;
            for (const WrappedLegend::Entry& entry : legend->Entries())
                labels << entry.label;
            QVERIFY2(labels.contains(markup), qPrintable(labels.join(" | ")));
        }
        // Nowhere is it taken as markup: every text that shows BIG shows the tag around it.
        for (const QString& text : DrawnTexts())
            QVERIFY2(!text.contains(QStringLiteral("BIG")) || text.contains(QStringLiteral("<font size=7>BIG</font>")),
                     qPrintable(text));
        // By default a QLabel guesses whether its text is rich text, so a name with tags in a
        // message would be rendered; the plain format rules that out.
        QCOMPARE(Child<QLabel>("storedStatus")->textFormat(), Qt::PlainText);
        QCOMPARE(Child<QLabel>("status")->textFormat(), Qt::PlainText);
    }

    void aLongNameIsCutWithANote_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("noted");
        const QString alpha = QString::fromUcs4(U"\U0001D6FC");  // two UTF-16 units, one character
        QTest::newRow("100000 letters") << QString(100000, 'x') << QString(200, 'x') << true;
        // The limit itself: exactly 200 characters stay whole and bring no note.
        QTest::newRow("200 letters") << QString(200, 'y') << QString(200, 'y') << false;
        // The cut counts characters, not UTF-16 units: 200 of these take 400 units, and a cut at
        // 200 units would keep only 100.
        QTest::newRow("300 characters beyond the BMP") << alpha.repeated(300) << alpha.repeated(200) << true;
    }
    void aLongNameIsCutWithANote()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, noted);
        StoredDesignsPanel& stored = RememberOne();
        stored.Table()->item(0, 1)->setText(typed);
        QCOMPARE(QString::fromStdString(stored.Designs().All()[0].name), kept);
        // The cell is rewritten with the shortened name, so the table and the stored design agree.
        QCOMPARE(stored.Table()->item(0, 1)->text(), kept);
        QCOMPARE(stored.StatusText().contains(QStringLiteral("Название сокращено до 200 символов")), noted);
        // The legend keeps to three lines of the chart's width.
        QTRY_VERIFY(!window->Response().Legend().Entries().empty());
        // Labels may be shorter than the kept name, hence an upper bound and not equality.
        for (const WrappedLegend::Entry& entry : window->Response().Legend().Entries())
            QVERIFY(entry.label.size() <= kept.size());
    }

    void systemReasonsAreRussian()
    {
        StoredDesignsPanel& stored = RememberOne();
        // A folder that is a file.
        QVERIFY(stored.SaveTo(dir->Path() / "modalsynth.txt" / "designs.json").has_value());
        // Either system reason will do: "not a directory" or "file exists".
        QVERIFY2(stored.StatusText().contains(QStringLiteral("Это не каталог")) ||
                     stored.StatusText().contains(QStringLiteral("Файл существует")),
                 qPrintable(stored.StatusText()));
        // A file over the size read.
        const std::filesystem::path large = dir->Write("large.json", "");
        // One byte over 64 MiB, 67108865 in all, reached by extending the empty file without
        // writing its content.
        std::filesystem::resize_file(large, (64 << 20) + 1);
        QVERIFY(stored.LoadFrom(large).has_value());
        QVERIFY2(stored.StatusText().contains(QStringLiteral("Файл слишком велик")), qPrintable(stored.StatusText()));
    }

    void qtsOwnTextsAreRussianUnderARussianLocale()
    {
        // The C locale is checked first, while no translator is installed; after the Russian half
        // the text "Cancel" would already be translated.
        QLocale::setDefault(QLocale::c());
        QVERIFY(!LoadQtTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(LoadQtTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        QVERIFY(QCoreApplication::translate("QFileDialog", "Save As") != QStringLiteral("Save As"));
        // Translators and the default locale belong to the whole process, so both are undone for
        // whatever runs next. findChildren returns a list of its own, which makes deleting inside
        // the loop sound.
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(QLocale::c());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included here, after the
// definition it needs.
QTEST_MAIN(WindowSafetyTest)
#include "window_safety_test.moc"
