// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher of the parameter file: a write in place and an atomic save (a
// new file renamed over the old, twice, so the watch must follow the new
// file) are each said, and so is a file that appears where none was.
#include "params/file_store.h"
#include "ui/parameter_file_watcher.h"
#include "tests/support/test_support.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <fstream>

namespace {

// A parameter file of the test's own, watched, and how often a change was said.
struct WatchedFile {
    explicit WatchedFile(bool exists)
        : file(exists ? dir.Write("modalsynth.txt", "[Data]\nKu=2\n") : dir.Path() / "modalsynth.txt")
    {
        watcher.Watch(file);
    }
    // Appends a line in place, which only a watch of the file itself sees.
    void Append() const { std::ofstream(file, std::ios::app) << "u0=10\n"; }

    const modalsynth::test::TempDir dir;
    const std::filesystem::path file;
    ParameterFileWatcher watcher;
    QSignalSpy changed{&watcher, &ParameterFileWatcher::Changed};
};

}  // namespace

class ParameterFileWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void writeInPlaceIsSaid()
    {
        WatchedFile watched(true);
        watched.Append();
        QTRY_VERIFY(watched.changed.count() >= 1);
    }

    void everyAtomicSaveIsSaid()
    {
        WatchedFile watched(true);
        for (const char* text : {"[Data]\nKu=3\n", "[Data]\nKu=4\n"}) {
            const qsizetype before = watched.changed.count();
            modalsynth::WriteFileAtomically(watched.file, text);
            QTRY_VERIFY(watched.changed.count() > before);
        }
        // The file renamed in is watched itself: a write in place is said too.
        const qsizetype before = watched.changed.count();
        watched.Append();
        QTRY_VERIFY(watched.changed.count() > before);
    }

    void fileThatAppearsIsSaid()
    {
        WatchedFile watched(false);
        modalsynth::WriteFileAtomically(watched.file, "[Data]\nKu=2\n");
        QTRY_VERIFY(watched.changed.count() >= 1);
        const qsizetype before = watched.changed.count();
        watched.Append();
        QTRY_VERIFY(watched.changed.count() > before);
    }
};

QTEST_MAIN(ParameterFileWatcherTest)
#include "parameter_file_watcher_test.moc"
