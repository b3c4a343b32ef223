// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing lost: the command line's outputs never replace an input or each
// other, are checked before a command runs, and replace the previous file
// only when complete; a fault, a failure or a signal leaves the previous
// files byte for byte and no temporary file.
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace modalsynth {
namespace {

using Args = std::vector<std::string>;

// Runs the built program as a child process and checks what it did to a temporary folder, mainly
// by comparing the names and bytes of its files before and after. The fixture puts a parameter
// file and four earlier outputs in `dir`; what the child prints is captured in `streams`, a second
// folder, so the capture cannot look like a stray file. A test finishes its set-up, takes the
// snapshot and then runs, because a file written in between would count as the program's doing.
// The exit status separates the outcomes: 64 for outputs that clash, 1 for a refused alfa, 2 for a
// fault or an unusable file or module.
class OutputSafety : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so the tests start from the same five
    // files. Each earlier output holds its own name as text, so one that was replaced, emptied or
    // swapped with another shows up in a byte comparison.
    OutputSafety()
    {
        params = dir.Write("params.txt", test::kExampleFile).string();
        for (const char* name : {"out.csv", "out.json", "out.png", "out.svg"})
            dir.Write(name, std::string("previous ") + name + "\n");
    }
    std::string In(const std::string& name) const { return (dir.Path() / name).string(); }
    // The four outputs (the pictures only where the module is built).
    Args AllOutputs() const
    {
        Args args{"--csv", In("out.csv"), "--json", In("out.json")};
        if (MODALSYNTH_PICTURES)
            args.insert(args.end(), {"--png", In("out.png"), "--svg", In("out.svg")});
        return args;
    }
    static Args Joined(Args first, const Args& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
    // Every line of standard error is valid UTF-8; `lines` of them.
    static void ExpectMessageLines(const std::string& err, std::size_t lines)
    {
        EXPECT_TRUE(test::IsUtf8(err)) << err;
        EXPECT_EQ(static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n')), lines) << err;
        EXPECT_TRUE(err.empty() || err.back() == '\n') << err;
    }

    test::TempDir dir;
    test::TempDir streams;
    std::string params;
};

TEST_F(OutputSafety, OutputThatNamesAnInputOrAnotherOutputIsRefused)
{
    std::filesystem::create_directory(dir.Path() / "sub");
    std::filesystem::create_symlink("params.txt", dir.Path() / "link.txt");
    // A hard link has a path of its own and nothing to resolve, so no comparison of path text can
    // match it with params.txt; only the identity of the file itself shows that writing to
    // hard.txt would change the input.
    std::filesystem::create_hard_link(dir.Path() / "params.txt", dir.Path() / "hard.txt");
    // The option under test comes first in each row's args, and the check on the message below
    // relies on that. csv_is_json_new_file has no file to look up: neither new nor sub/../new
    // exists yet, so the two have to be matched by folder and name.
    const struct {
        const char* name;
        Args args;
    } cases[] = {
        {"csv_is_params", {"--csv", params, "sweep"}},
        {"json_is_params", {"--json", params, "response", "13"}},
        {"sweep_json_is_params", {"--json", params, "sweep"}},
        {"png_is_params", {"--png", params, "sweep"}},
        {"svg_is_params", {"--svg", params, "response", "13"}},
        {"dot_dot_to_params", {"--csv", In("sub/../params.txt"), "sweep"}},
        {"link_to_params", {"--csv", In("link.txt"), "sweep"}},
        {"hard_link_to_params", {"--json", In("hard.txt"), "response", "13"}},
        {"csv_is_json", {"--csv", In("out.csv"), "--json", In("out.csv"), "response", "13"}},
        {"csv_is_json_new_file", {"--csv", In("new"), "--json", In("sub/../new"), "response", "13"}},
        {"png_is_svg", {"--png", In("out.png"), "--svg", In("./out.png"), "sweep"}},
        {"envelope_csv_is_params", {"--envelope-csv", params, "--spread", "10", "response", "13"}},
        {"envelope_csv_is_csv", {"--envelope-csv", In("out.csv"), "--csv", In("out.csv"), "--spread", "10", "response", "13"}},
    };
    // Checked before the picture module is loaded: the same without it.
    const auto before = test::FolderFiles(dir.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliOutcome outcome = test::RunCli(Joined({"--params", params}, c.args), streams.Path());
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(outcome.err.starts_with("modalsynth-cli: ")) << outcome.err;
        ExpectMessageLines(outcome.err, 1);
        EXPECT_EQ(test::FolderFiles(dir.Path()), before);
        EXPECT_NE(outcome.err.find(c.args[0]), std::string::npos) << outcome.err;
    }
}

TEST_F(OutputSafety, OutputThatNamesTheParameterFileBesideTheProgramIsRefused)
{
    // No --params is given below, so the input in danger is one the command line does not mention.
    // This is the modalsynth.txt in the program's own folder, not a copy, so its bytes are read
    // first and compared at the end.
    const std::filesystem::path beside = std::filesystem::path(MODALSYNTH_CLI).parent_path() / "modalsynth.txt";
    const std::string content = test::FileBytes(beside);
    const test::CliOutcome outcome = test::RunCli({"--csv", beside.string(), "sweep"}, streams.Path());
    EXPECT_EQ(outcome.status, 64);
    EXPECT_NE(outcome.err.find("файл параметров"), std::string::npos) << outcome.err;
    EXPECT_EQ(test::FileBytes(beside), content);
}

TEST_F(OutputSafety, FaultOrFailureKeepsThePreviousFiles)
{
    // The three files written here fail at different stages. Ku=0 fails in the coefficients,
    // before there is a row, so nothing may be written. part=0 fails in the run, after the start
    // row. This one sweeps alfa from -1 in steps of 0.5, which lands exactly on 0, and fails with
    // points already plotted.
    const std::string sweepFault = dir.Write("sweep_fault.txt",
                                             "[Data]\nKu=1\n[L1P]\na2=1\na1=1\n[alfa]\nalfa1=-1\nalfa2=1\nalfastep=0.5\n"
                                             "[Model]\ntfinite=0\n").string();
    const std::string coefficientFault = dir.Write("coefficient_fault.txt", "[Data]\nKu=0\n").string();
    const std::string runFault = dir.Write("run_fault.txt", "[Data]\nx1=1\nKu=1\npart=0\n[L1P]\na2=1\na1=1\n").string();
    Args sweepOutputs{"--csv", In("out.csv")};
    if (MODALSYNTH_PICTURES)
        sweepOutputs.insert(sweepOutputs.end(), {"--png", In("out.png"), "--svg", In("out.svg")});
    // `written` lists the files that have to change; the others must keep their bytes. In the last
    // row --csv names a good path and --json a missing folder, and `written` is still empty: one
    // output that cannot be written holds back the other.
    const struct {
        const char* name;
        Args args;
        int status;
        std::set<std::string> written;  // the results a fault still defines
        std::string err;
    } cases[] = {
        {"coefficient_fault", Joined({"--params", coefficientFault, "response", "13"}, AllOutputs()), 2, {},
         "Floating point division by zero.\n"},
        {"alfa_not_above_zero", Joined({"--params", params, "response", "0"}, AllOutputs()), 1, {},
         "alfa должна быть больше 0 (дано 0)\n"},
        {"not_a_number", Joined({"--params", params, "response", "abc"}, AllOutputs()), 1, {},
         "Надо указать степень устойчивости\n«abc» — не число\n"},
        // The points plotted before the fault are written; no picture of them.
        {"sweep_fault", Joined({"--params", sweepFault, "sweep"}, sweepOutputs), 2, {"out.csv"},
         "Floating point division by zero.\n"},
        // The report and the rows before the fault are written; no picture.
        {"run_fault", Joined({"--params", runFault, "response", "2"}, AllOutputs()), 2, {"out.csv", "out.json"},
         "Invalid floating point operation.\n"},
        {"one_output_cannot_be_written",
         Joined({"--params", params, "--json", In("nodir/x.json"), "--csv", In("out.csv"), "response", "13"}, {}), 2, {},
         "Не удалось записать " + In("nodir/x.json") + ": Нет такого файла или каталога\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken again for each row, because rows change files for good: sweep_fault replaces
        // out.csv, and run_fault must then be measured against that table, not against the text
        // the fixture wrote.
        const auto before = test::FolderFiles(dir.Path());
        const test::CliOutcome outcome = test::RunCli(c.args, streams.Path());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        const auto after = test::FolderFiles(dir.Path());
        std::set<std::string> names, namesBefore;
        // This loop walks the files that exist after the run. One that was not there before is
        // compared with "(new)" and fails under its own name. A file that disappeared is not in
        // `after`, so only the comparison of the two name sets below catches it.
        for (const auto& [name, bytes] : after) {
            names.insert(name);
            if (c.written.contains(name))
                EXPECT_NE(bytes, before.at(name)) << name;
            else
                EXPECT_EQ(bytes, before.count(name) ? before.at(name) : "(new)") << name;
        }
        for (const auto& [name, bytes] : before)
            namesBefore.insert(name);
        EXPECT_EQ(names, namesBefore);  // no stray file
    }
    // Depends on the order of the table: run_fault is the last row allowed to write out.csv, and
    // the row after it must leave that file alone.
    EXPECT_EQ(test::FileBytes(In("out.csv")), "t,y,z2,u\n0,0,0,0\n");  // the run fault's one row
}

TEST_F(OutputSafety, SignalDuringAStreamedRunKeepsThePreviousFiles)
{
    // About 10^8 passes: the run streams its rows for far longer than the test waits.
    const std::string longRun = dir.Write("long.txt", "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n"
                                                      "[L1P]\na2=0.01\na1=0.2\n[Model]\nfactor=10\ntfinite=100000\n")
                                    .string();
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signalNumber));
        const auto before = test::FolderFiles(dir.Path());
        test::CliProcess process(
            {"--params", longRun, "--csv", In("out.csv"), "--json", In("out.json"), "response", "13"}, streams.Path());
        // Wait until the rows stream into the temporary file: one without a
        // name (seen among the program's open files) or a named one.
        const std::filesystem::path openFiles = "/proc/" + std::to_string(process.Pid()) + "/fd";
        bool streaming = false;
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             !streaming && std::chrono::steady_clock::now() < deadline;) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(openFiles, error)) {
                const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
                // long.txt is left out because the program may have it open as input, and the
                // limit of 1 << 17 = 131072 bytes passes over the short earlier outputs. `!error`
                // has to come after the size: file_size reports failure as the largest possible
                // number, which would pass the limit if a descriptor closed after the listing.
                streaming |= target.starts_with(dir.Path().string() + "/") && target != In("long.txt") &&
                             std::filesystem::file_size(entry.path(), error) > (1 << 17) && !error;
            }
            if (!streaming)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A signal sent before rows have reached the temporary file would leave the folder
        // unchanged without testing anything, so the test stops here.
        ASSERT_TRUE(streaming);
        ::kill(process.Pid(), signalNumber);
        // The folder is compared only once the process is gone. `signal` must be the one sent, so
        // the program has to die by it and not turn it into an exit status.
        const test::CliOutcome outcome = process.Wait();
        EXPECT_EQ(outcome.signal, signalNumber);
        EXPECT_EQ(test::FolderFiles(dir.Path()), before);
    }
}

TEST_F(OutputSafety, PathThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    std::filesystem::create_directory(dir.Path() / "sub");
    // unprintable_name has a byte that is not UTF-8 and a line feed in its folder name. The
    // message must show them as the text \xFF and \x0A; printed raw, they would break both rules
    // of ExpectMessageLines, valid UTF-8 and one line.
    const struct {
        const char* name;
        Args args;
        std::string err;
    } cases[] = {
        {"missing_folder", {"--csv", In("nodir/x.out"), "sweep"},
         "Не удалось записать " + In("nodir/x.out") + ": Нет такого файла или каталога\n"},
        {"empty_path", {"--csv", "", "sweep"}, "Не удалось записать «»: пустой путь\n"},
        {"directory", {"--json", In("sub"), "response", "13"}, "Не удалось записать " + In("sub") + ": Это каталог\n"},
        {"file_as_folder", {"--csv", params + "/x.csv", "sweep"},
         "Не удалось записать " + params + "/x.csv: Это не каталог\n"},
        {"unprintable_name", {"--csv", In("no\xFF\ndir/x.csv"), "sweep"},
         "Не удалось записать " + In("no\\xFF\\x0Adir/x.csv") + ": Нет такого файла или каталога\n"},
    };
    const auto before = test::FolderFiles(dir.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliOutcome outcome = test::RunCli(Joined({"--params", params}, c.args), streams.Path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");  // not even the echo: the run did not start
        EXPECT_EQ(outcome.err, c.err);
        ExpectMessageLines(outcome.err, 1);
        EXPECT_EQ(test::FolderFiles(dir.Path()), before);
    }
}

TEST_F(OutputSafety, GivenParameterFileThatCannotBeReadIsAnError)
{
    std::filesystem::create_directory(dir.Path() / "sub");
    // /dev/null can be opened and would read like an empty parameter file; it has to be refused
    // for not being a regular file.
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"missing", In("missing.txt"), "Нет такого файла или каталога"},
        {"directory", In("sub"), "Это каталог"},
        {"device", "/dev/null", "это не обычный файл"},
        {"empty", "", "пустой путь"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliOutcome outcome = test::RunCli({"--params", c.path, "coefficients", "10"}, streams.Path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Не удалось прочитать файл параметров " + (c.path.empty() ? "«»" : c.path) + ": " +
                                   c.reason + "\n");
    }
}

// As a user without root's rights, so that permissions apply.
TEST_F(OutputSafety, UnreadableParameterFileAndUnwritableFolderAreErrors)
{
    namespace fs = std::filesystem;
    const std::string unreadable = dir.Write("unreadable.txt", test::kExampleFile).string();
    // Root reads a file whatever its mode, so the mode alone would prove nothing where the tests
    // run as root; hence the step down to another user below.
    fs::permissions(unreadable, fs::perms::none);
    fs::permissions(streams.Path(), fs::perms::all);
    // The build tree may lie where the user nobody cannot go (a private
    // temporary folder), so the program runs from a copy in the test's folder,
    // which nobody may enter and read but not write.
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.Path(), readable);
    // Readable by others, so that the second run gets past its input and fails on the folder it
    // may not write to, not on params.txt.
    fs::permissions(params, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    fs::create_directory(dir.Path() / "bin");
    fs::permissions(dir.Path() / "bin", readable);
    const std::string program = (dir.Path() / "bin" / "modalsynth-cli").string();
    fs::copy_file(MODALSYNTH_CLI, program);
    fs::permissions(program, readable);
    const std::string denied = ": Отказано в доступе\n";
    // The checks inside give back a number instead of using EXPECT: 1 if the unreadable file was
    // handled wrongly, 2 for the unwritable folder, 3 for both, 0 for neither. 77 lies outside
    // those sums and says that the other user could not run the program at all, so neither run was
    // tried.
    const int result = test::RunWithoutRootRights([&] {
        if (::access(program.c_str(), X_OK) != 0)
            return 77;
        const test::CliOutcome noRead =
            test::CliProcess({"--params", unreadable, "coefficients", "10"}, streams.Path(), {}, program).Wait();
        const test::CliOutcome noWrite =
            test::CliProcess({"--params", params, "--csv", In("x.csv"), "sweep"}, streams.Path(), {}, program).Wait();
        return (noRead.status == 2 && noRead.err == "Не удалось прочитать файл параметров " + unreadable + denied ? 0 : 1) |
               (noWrite.status == 2 && noWrite.err == "Не удалось записать " + In("x.csv") + denied ? 0 : 2);
    });
    if (result == 77) {
        // In CI a missing prerequisite fails instead of skipping.
        const std::string why = "the user nobody cannot run " + program + " (the temporary folder is private)";
        if (std::getenv("CI") != nullptr)
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(result, 0) << test::FileBytes(streams.Path() / "err");
    EXPECT_FALSE(fs::exists(In("x.csv")));
}

TEST_F(OutputSafety, NewFileTakesTheUmaskAndAReplacedOneKeepsItsModeBehindItsLink)
{
    // Mode 0600 differs from the 0640 that the umask below would give a new file, so the check at
    // the end can tell a kept mode from a fresh one.
    std::filesystem::permissions(In("out.json"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink("out.json", dir.Path() / "json-link");
    // The child inherits the umask, but it belongs to the whole test process, so the old value
    // goes back right after the run. A new file asked for with 0666 gets 0666 & ~027 = 0640.
    const mode_t previous = ::umask(027);
    const test::CliOutcome outcome = test::RunCli(
        {"--params", params, "--csv", In("new.csv"), "--json", In("json-link"), "response", "13"}, streams.Path());
    ::umask(previous);
    EXPECT_EQ(outcome.status, 0);
    struct stat created {}, replaced {};
    ASSERT_EQ(::stat(In("new.csv").c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(In("out.json").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 0777, 0600u);
    // Renaming a finished file onto json-link itself would put a regular file in the link's place
    // and leave out.json old; the link must survive and its target must hold the new JSON.
    EXPECT_TRUE(std::filesystem::is_symlink(In("json-link")));
    EXPECT_TRUE(test::FileBytes(In("out.json")).starts_with("{"));
}

TEST_F(OutputSafety, DeviceIsWrittenDirectly)
{
    // Both outputs name one device and the run still has to succeed: the rule against two outputs
    // sharing a file does not extend to /dev/null. The loop below looks for a temporary file left
    // beside the device.
    const test::CliOutcome outcome =
        test::RunCli({"--params", params, "--csv", "/dev/null", "--json", "/dev/null", "response", "13"}, streams.Path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    for (const auto& entry : std::filesystem::directory_iterator("/dev"))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".null.")) << entry.path();
}

TEST_F(OutputSafety, MissingPictureModuleIsAnError)
{
    // The copy below would find an installed module and succeed, so on such a machine the case
    // cannot be set up.
    if (std::filesystem::exists(MODALSYNTH_PICTURE_MODULE_INSTALLED))
        GTEST_SKIP() << "an installed module would be found: " << MODALSYNTH_PICTURE_MODULE_INSTALLED;
    // A copy of the program in a folder without the module beside it.
    const std::filesystem::path copy = dir.Path() / "bin" / "modalsynth-cli";
    std::filesystem::create_directory(dir.Path() / "bin");
    std::filesystem::copy_file(MODALSYNTH_CLI, copy);
    const auto before = test::FolderFiles(dir.Path());
    const test::CliOutcome outcome =
        test::CliProcess({"--params", params, "--svg", In("out.svg"), "sweep"}, streams.Path(), {}, copy.string()).Wait();
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("Не удалось загрузить модуль рисунков ")) << outcome.err;
    ExpectMessageLines(outcome.err, 1);
    EXPECT_EQ(test::FolderFiles(dir.Path()), before);
}

// A module beside a copy of the program that was built with another version
// of the picture module's table, or with none, is refused with both versions
// named; nothing of it but its version is called, and no file is written.
TEST_F(OutputSafety, PictureModuleOfAnotherVersionIsRefused)
{
    const struct {
        const char* module;
        std::string shown;  // the module's version as the message names it
    } cases[] = {
        {MODALSYNTH_OTHER_VERSION_MODULE, MODALSYNTH_OTHER_VERSION},
        {MODALSYNTH_UNVERSIONED_MODULE, "не указана"},
    };
    // If the two versions were equal, the first module would be no mismatch, and the test would
    // fail for a reason that has nothing to do with refusal.
    ASSERT_STRNE(MODALSYNTH_OTHER_VERSION, MODALSYNTH_PICTURE_MODULE_VERSION);
    for (const auto& c : cases) {
        // A new folder for each module, so that the one before cannot be found instead. The
        // outputs stay in `dir`, apart from the program, and are compared there.
        test::TempDir place;
        const std::filesystem::path copy = place.Path() / "bin" / "modalsynth-cli";
        const std::filesystem::path module = place.Path() / "bin" / MODALSYNTH_PICTURE_MODULE_RELATIVE;
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::create_directories(module.lexically_normal().parent_path());
        std::filesystem::copy_file(MODALSYNTH_CLI, copy);
        std::filesystem::copy_file(c.module, module.lexically_normal());
        const auto before = test::FolderFiles(dir.Path());
        const test::CliOutcome outcome =
            test::CliProcess({"--params", params, "--png", In("out.png"), "sweep"}, streams.Path(), {}, copy.string())
                .Wait();
        EXPECT_EQ(outcome.status, 2) << c.module;
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(outcome.err.starts_with("Не удалось загрузить модуль рисунков ")) << outcome.err;
        EXPECT_NE(outcome.err.find(std::string(": версия модуля ") + c.shown + ", а программе нужна версия " +
                                   MODALSYNTH_PICTURE_MODULE_VERSION + "\n"),
                  std::string::npos)
            << outcome.err;
        ExpectMessageLines(outcome.err, 1);
        EXPECT_EQ(test::FolderFiles(dir.Path()), before);
    }
}

}  // namespace
}  // namespace modalsynth
