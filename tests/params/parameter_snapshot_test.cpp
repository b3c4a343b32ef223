// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/file_rewriter.h"
#include "params/file_store.h"
#include "params/parameter_snapshot.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <thread>

namespace modalsynth {
namespace {

namespace fs = std::filesystem;

// /proc/self/smaps reports size 0 and hands out a page or so per read; it is
// read to its end: every mapping ends with its VmFlags line, the last one too.
TEST(ParameterSnapshot, ReadsAFileOfSizeZeroToItsEnd)
{
    const ParameterSnapshot snapshot = ReadParameterSnapshot("/proc/self/smaps");
    ASSERT_GT(snapshot.text.size(), 3u * 4096);
    const std::size_t lastLine = snapshot.text.rfind('\n', snapshot.text.size() - 2);
    ASSERT_NE(lastLine, std::string::npos);
    EXPECT_EQ(snapshot.text.compare(lastLine + 1, 8, "VmFlags:"), 0) << snapshot.text.substr(lastLine);
    EXPECT_EQ(snapshot.text.back(), '\n');
}

TEST(ParameterSnapshot, HoldsTheFileByteForByte)
{
    test::TempDir dir;
    constexpr char kHead[] = "\xEF\xBB\xBF[Data]\r\nKu=2\0x\r\n";  // a mark, CR LF and a NUL
    const std::string bytes = std::string(kHead, sizeof kHead - 1) + std::string(100000, 'z');
    const fs::path file = dir.Write("p.txt", bytes);
    const ParameterSnapshot snapshot = ReadParameterSnapshot(file);
    EXPECT_EQ(snapshot.file, file);
    EXPECT_EQ(snapshot.text, bytes);
}

// As the lookup had it: what cannot be read reads as an empty file.
TEST(ParameterSnapshot, MissingFolderOrUnreadableGivesAnEmptyText)
{
    test::TempDir dir;
    EXPECT_EQ(ReadParameterSnapshot(dir.Path() / "absent.txt").text, "");
    EXPECT_EQ(ReadParameterSnapshot(dir.Path()).text, "");
    const fs::path locked = dir.Write("locked.txt", "[Data]\nKu=2\n");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(test::RunWithoutRootRights([&] { return ReadParameterSnapshot(locked).text.empty() ? 0 : 1; }), 0);
}

TEST(ParameterSnapshot, ReadsAPipeToItsEnd)
{
    test::TempDir dir;
    const fs::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = "[Data]\nKu=3\n" + std::string(200000, ';');
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bytes; });
    const ParameterSnapshot snapshot = ReadParameterSnapshot(fifo);
    writer.join();
    EXPECT_EQ(snapshot.text, bytes);
}

// 64 MiB are read; one byte more is an error that names the file, for a
// regular file and for an endless device alike.
TEST(ParameterSnapshot, LargerThan64MiBIsAnError)
{
    test::TempDir dir;
    const fs::path file = dir.Path() / "большой.txt";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);  // sparse: zeros
    EXPECT_EQ(ReadParameterSnapshot(file).text.size(), std::size_t{64} << 20);
    ASSERT_EQ(::ftruncate(fd, (64 << 20) + 1), 0);
    ::close(fd);
    for (const fs::path& tooLarge : {file, fs::path("/dev/zero")}) {
        try {
            ReadParameterSnapshot(tooLarge);
            ADD_FAILURE() << tooLarge;
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), "Файл параметров «" + tooLarge.string() + "» больше 64 МиБ: такой файл не читается");
        }
    }
}

// Two versions of a file, told apart by every byte that differs.
const std::string kVersionA = "[Data]\nx1=1\nf0=2\nKu=3\nKf=4\npart=5\nu0=6\n[Model]\nfactor=7\ntfinite=8\n";
const std::string kVersionB = "[Data]\nx1=9\nf0=8\nKu=7\nKf=6\npart=5\nu0=4\n[Model]\nfactor=3\ntfinite=2\n;longer\n";

// Reads while the file is rewritten: at least `reads` snapshots and until
// the writer has written 100 versions; returns how often each text was read.
std::map<std::string, int> ReadWhileRewritten(test::FileRewriter::Way way, int reads)
{
    test::TempDir dir;
    const fs::path file = dir.Write("p.txt", kVersionA);
    std::map<std::string, int> seen;
    test::FileRewriter rewriter(file, {kVersionB, kVersionA}, way);
    for (int read = 0; read < reads || rewriter.Written() < 100; ++read)
        ++seen[ReadParameterSnapshot(file).text];
    return seen;
}

// A file replaced by rename is read as one whole version, never a mix.
TEST(ParameterSnapshotRace, AtomicWriterGivesWholeVersions)
{
    const std::map<std::string, int> seen = ReadWhileRewritten(test::FileRewriter::Way::Rename, 5000);
    for (const auto& [text, count] : seen)
        EXPECT_TRUE(text == kVersionA || text == kVersionB) << count << " times:\n" << text;
}

// A file truncated and rewritten in place can be read half-written: the
// snapshot is then the beginning of one version, never bytes of both.
TEST(ParameterSnapshotRace, TruncatingWriterGivesTheBeginningOfOneVersion)
{
    const std::map<std::string, int> seen = ReadWhileRewritten(test::FileRewriter::Way::TruncateInPlace, 5000);
    for (const auto& [text, count] : seen)
        EXPECT_TRUE(kVersionA.starts_with(text) || kVersionB.starts_with(text)) << count << " times:\n" << text;
}

}  // namespace
}  // namespace modalsynth
