// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real modalsynth-cli as a process and checks its streams and exit status.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace modalsynth {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& arg)
{
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CliProcess : public ::testing::Test {
protected:
    // Standard output goes to `out` in the test's folder, or to `stdoutTo`.
    Outcome Run(const std::vector<std::string>& args, const std::string& environment = "LC_ALL=C.UTF-8",
                const std::string& stdoutTo = "")
    {
        std::string command = environment + " " + Quote(MODALSYNTH_CLI);
        for (const std::string& arg : args)
            command += " " + Quote(arg);
        command += " >" + Quote(stdoutTo.empty() ? (dir.Path() / "out").string() : stdoutTo) + " 2>" +
                   Quote((dir.Path() / "err").string());
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, stdoutTo.empty() ? ReadFile(dir.Path() / "out") : "",
                ReadFile(dir.Path() / "err")};
    }
    std::string Params(const std::string& content) { return dir.Write("params.txt", content).string(); }

    test::TempDir dir;
};

// The shipped sweep's optimum, 13, breaks the limit u0: standard error says so
// in one line, and holds nothing else. Its last figure, the exact limit, is the
// sweep checks' (sweep_limit_test.cpp checks it).
void ExpectShippedSweepWarning(const std::string& err)
{
    EXPECT_TRUE(err.starts_with("Внимание: при alfaопт=13.000 umax=10.985 > u0=10.000; наибольшая допустимая из "
                                "перебора alfa=12.500 (e=0.22000, umax=9.766); umax = u0 при alfa=12."))
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.ends_with("\n"));
}

const std::string kExampleEcho =
    "Расчет будет выполнен для следующих исходных данных:\n"
    "x1=1.000 f0=0.500 Ku=2.000 Kf=1.000 part=0.010 u0=10.000 a2=0.010 a1=0.200\n"
    "Параметры интегрирования:\n"
    "Кратность dt=10 dt=0.0010 сек tfinite=5.00 сек\n";

TEST_F(CliProcess, CoefficientsOnTheShippedFileBesideTheProgram)
{
    const Outcome outcome = Run({"coefficients", "10"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kExampleEcho + "Для степени устойчивости alfa=10.00000 Ke=5.00000 b2=0.01000 b1=0.20000\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(CliProcess, MessageGoesToStandardErrorWithStatusOne)
{
    const Outcome outcome = Run({"--params", Params(test::kExampleFile), "coefficients", "abc"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, kExampleEcho);
    // The message, then the text refused and why.
    EXPECT_EQ(outcome.err, "Надо указать степень устойчивости\n«abc» — не число\n");
}

TEST_F(CliProcess, FaultGoesToStandardErrorWithThePeriodAndStatusTwo)
{
    const Outcome zero = Run({"--params", Params(test::kExampleFile), "coefficients", "0"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.out, kExampleEcho);
    EXPECT_EQ(zero.err, "Floating point division by zero.\n");

    const Outcome overflow = Run({"--params", Params(test::kExampleFile), "coefficients", "1e39"});
    EXPECT_EQ(overflow.status, 2);
    EXPECT_EQ(overflow.err, "Floating point overflow.\n");

    const Outcome noEcho = Run({"--params", Params("[Model]\nfactor=0\n"), "coefficients", "2"});
    EXPECT_EQ(noEcho.status, 2);
    EXPECT_EQ(noEcho.out, "");
}

TEST_F(CliProcess, DecimalSeparatorFollowsTheRegionalSettings)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    const std::string file = Params(test::kExampleFile);
    const Outcome comma = Run({"--params", file, "coefficients", "2,5"}, std::string("LC_ALL=") + test::kCommaLocale);
    EXPECT_EQ(comma.status, 0);
    // part=0.01 is not a number under a decimal comma and reads as 0.1; output keeps the point.
    EXPECT_NE(comma.out.find("part=0.100"), std::string::npos);
    EXPECT_NE(comma.out.find("alfa=2.50000"), std::string::npos);

    const Outcome point = Run({"--params", file, "coefficients", "2,5"}, std::string("LC_ALL= LANG=") + test::kCommaLocale + " LC_NUMERIC=C");
    EXPECT_EQ(point.status, 1);
}

TEST_F(CliProcess, UsageAndHelp)
{
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {}, {"coefficients"}, {"sweep", "extra"}, {"--bogus", "sweep"}, {"--params"}, {"coefficients", "1", "2"}}) {
        const Outcome outcome = Run(bad);
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("Usage:"), std::string::npos);
        EXPECT_TRUE(outcome.err.starts_with("modalsynth-cli: ")) << outcome.err;  // the reason, in one line
        EXPECT_LT(outcome.err.find('\n'), outcome.err.find("Usage:"));
    }
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage:"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

TEST_F(CliProcess, ShippedFileGivesTheSameSweepUnderEveryDecimalSeparator)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    const Outcome point = Run({"sweep"}, "LC_ALL=C.UTF-8");
    const Outcome comma = Run({"sweep"}, std::string("LC_ALL=") + test::kCommaLocale);
    EXPECT_EQ(point.status, 0);
    ExpectShippedSweepWarning(point.err);
    EXPECT_EQ(comma.err, point.err);
    EXPECT_EQ(comma.out, point.out);
    EXPECT_TRUE(comma.out.ends_with("Для оптимальной степени устойчивости alfaопт=13.00000 Ke=10.98500 "
                                    "b2=0.0086481562 b1=0.1852526218\n"));
}

TEST_F(CliProcess, ValueWithTheOtherSeparatorIsWarnedAbout)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    const Outcome outcome = Run({"--params", Params(test::kExampleFile), "coefficients", "10"},
                                std::string("LC_ALL=") + test::kCommaLocale);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("part=0.100"), std::string::npos);  // the log is as it was
    EXPECT_NE(outcome.err.find("Предупреждение: [Data] part=0.01 не прочитано (десятичный разделитель «.», а по "
                               "региональным настройкам нужен «,»), взято значение по умолчанию 0,1\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(Run({"--params", Params(test::kExampleFile), "coefficients", "10"}).err, "");  // not under "."
}

// ALFA on the command line reads with the regional separator or a point,
// whichever it is written with; the same value gives the same output.
TEST_F(CliProcess, AlfaReadsWithTheRegionalSeparatorOrAPoint)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    const std::string file = Params(test::kExampleFile);
    const Outcome reference = Run({"--params", file, "coefficients", "10.5"}, "LC_ALL=C.UTF-8");
    ASSERT_EQ(reference.status, 0);
    EXPECT_NE(reference.out.find("Для степени устойчивости alfa=10.50000 Ke="), std::string::npos) << reference.out;
    const std::string comma = std::string("LC_ALL=") + test::kCommaLocale;
    for (const std::string typed : {"10.5", "10,5", " 10.5 ", "1.05e1", "1,05E+1"}) {
        const Outcome outcome = Run({"--params", Params("[Data]\nx1=1\nf0=0,5\nKu=2\nKf=1\npart=0,01\nu0=10\n"
                                                          "[L1P]\na2=0,01\na1=0,2\n[Model]\nfactor=10\ntfinite=5\n"),
                                     "coefficients", typed},
                                    comma);
        EXPECT_EQ(outcome.status, 0) << typed << ": " << outcome.err;
        EXPECT_EQ(outcome.out, reference.out) << typed;
        EXPECT_EQ(outcome.err, "") << typed;
    }
    // response takes the same reading.
    const Outcome response = Run({"--params", file, "response", "10.5"}, comma);
    EXPECT_EQ(response.status, 0) << response.err;
}

// A refused ALFA: the message, then the text and why on the next line.
TEST_F(CliProcess, RefusedAlfaGetsItsReason)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    const std::string file = Params(test::kExampleFile);
    const std::string comma = std::string("LC_ALL=") + test::kCommaLocale;
    const struct {
        const char* typed;
        std::string environment;
    } cases[] = {{"10,5x", comma}, {"10.5.1", comma}, {"10,5", "LC_ALL=C.UTF-8"}, {"", comma}};
    for (const auto& [typed, environment] : cases) {
        const Outcome outcome = Run({"--params", file, "coefficients", typed}, environment);
        EXPECT_EQ(outcome.status, 1) << typed;
        // After the warnings about the file's values written with a point.
        EXPECT_TRUE(outcome.err.ends_with(std::string("Надо указать степень устойчивости\n«") + typed +
                                          "» — не число\n"))
            << outcome.err;
    }
}

// --strict: a value present but not read is an error naming it, for every
// command; the warnings stand before it, and no output file is written.
TEST_F(CliProcess, StrictRefusesAValueNotRead)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE(test::kCommaLocale);
    // The example with every fraction but part's written without a separator:
    // part=0.01 alone is unread under a decimal comma.
    const std::string file = Params("[Data]\nx1=1\nf0=5e-1\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=1e-2\na1=2e-1\n"
                                    "[alfa]\nalfa1=5\nalfa2=15\nalfastep=5e-1\n[Model]\nfactor=10\ntfinite=5\n");
    const std::string comma = std::string("LC_ALL=") + test::kCommaLocale;
    const std::string csv = (dir.Path() / "out.csv").string();
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"coefficients", "10"}, {"--csv", csv, "sweep"}, {"response", "10"}, {"margins"}, {"forms"}}) {
        std::vector<std::string> args{"--strict", "--params", file};
        args.insert(args.end(), command.begin(), command.end());
        const Outcome strict = Run(args, comma);
        EXPECT_EQ(strict.status, 2) << command.back();
        EXPECT_NE(strict.err.find("Предупреждение: [Data] part=0.01 не прочитано"), std::string::npos);
        EXPECT_TRUE(strict.err.ends_with("» не прочитаны значения: [Data] part\n")) << strict.err;
        EXPECT_FALSE(std::filesystem::exists(csv));
    }
    // Under a point the same file reads clean, and --strict changes nothing.
    const Outcome clean = Run({"--strict", "--params", file, "coefficients", "10"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, kExampleEcho + "Для степени устойчивости alfa=10.00000 Ke=5.00000 b2=0.01000 b1=0.20000\n");
    EXPECT_EQ(clean.err, "");
    // Several values are named in the file's order.
    const Outcome two = Run({"--strict", "--params", Params("[Data]\nKu=2x\nu0=abc\n"), "coefficients", "10"});
    EXPECT_EQ(two.status, 2);
    EXPECT_TRUE(two.err.ends_with("не прочитаны значения: [Data] Ku, [Data] u0\n")) << two.err;
}

// A byte-order mark is not content: the values after it are read (Ke = 5 of
// the example, as Ke = alfa^3 a2 / Ku = 1000 * 0.01 / 2, not 100 of the
// defaults), with one warning that it was skipped; --strict accepts it.
TEST_F(CliProcess, AByteOrderMarkIsSkipped)
{
    const std::string file = Params("\xEF\xBB\xBF" + test::kExampleFile);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--params", file, "coefficients", "10"}, {"--strict", "--params", file, "coefficients", "10"}}) {
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out,
                  kExampleEcho + "Для степени устойчивости alfa=10.00000 Ke=5.00000 b2=0.01000 b1=0.20000\n");
        EXPECT_EQ(outcome.err, "Предупреждение: файл «" + file +
                                   "» начинается с метки порядка байтов (BOM); она пропущена, значения прочитаны "
                                   "после нее\n");
    }
}

// --strict: a key left out and a line the reader passes over are refused too,
// by every command that reads the file, before any output: each has its own
// line, and the last lines name them by kind.
TEST_F(CliProcess, StrictRefusesAbsentKeysAndSkippedLines)
{
    std::string text = test::kExampleFile;
    text.erase(text.find("a1=0.2\n"), 7);
    text += "Ku 3\n";
    const std::string file = Params(text);
    const std::string in = dir.Write("v.txt", text).string();
    std::vector<std::string> outputs;
    for (const char* name : {"out.csv", "out.json", "out.svg", "out.html"})
        outputs.push_back((dir.Path() / name).string());
    const std::string& csv = outputs[0];
    const std::string& json = outputs[1];
    const std::string& svg = outputs[2];
    const std::string& html = outputs[3];
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"coefficients", "10"}, {"--csv", csv, "--json", json, "--svg", svg, "sweep"},
             {"--json", json, "response", "10"}, {"--csv", csv, "margins"}, {"--csv", csv, "forms"},
             {"--html", html, "report", "10"}, {"--csv", csv, "--json", json, "answers", in}}) {
        // A build without the pictures has no module to draw the SVG or the report.
        const auto drawn = [&command](const char* option) {
            return std::find(command.begin(), command.end(), option) != command.end();
        };
        if (!MODALSYNTH_PICTURES && (drawn("--svg") || drawn("--html")))
            continue;
        std::vector<std::string> args{"--strict", "--params", file};
        if (command.back() == in)
            args = {"--strict"};
        args.insert(args.end(), command.begin(), command.end());
        const Outcome strict = Run(args);
        EXPECT_EQ(strict.status, 2) << command.back() << strict.err;
        EXPECT_EQ(strict.out, "") << command.back();
        const std::string shown = command.back() == in ? in : file;
        const std::string prefix = command.back() == in ? in + ": " : "";
        EXPECT_TRUE(strict.err.ends_with(
            prefix + "Предупреждение: [L1P] a1 — значения нет в файле, взято значение по умолчанию 0.1\n" +
            prefix + "Предупреждение: строка 17 «Ku 3» пропущена (не заголовок раздела, не «ключ=значение» и не "
            "комментарий)\n"
            "--strict: в файле «" + shown + "» нет значений: [L1P] a1\n"
            "--strict: в файле «" + shown + "» пропущены строки: строка 17 «Ku 3»\n"))
            << strict.err;
        for (const std::string& output : outputs)
            EXPECT_FALSE(std::filesystem::exists(output)) << command.back() << " " << output;
        // Without --strict the command runs as before, nothing said of either.
        args.erase(args.begin());
        const Outcome lax = Run(args);
        EXPECT_EQ(lax.status, 0) << command.back() << lax.err;
        EXPECT_EQ(lax.err.find("Ku 3"), std::string::npos);
        for (const std::string& output : outputs)
            std::filesystem::remove(output);
    }
}

TEST_F(CliProcess, SweepPrintsTheLogAndWritesThePoints)
{
    const std::string csv = (dir.Path() / "points.csv").string();
    const Outcome outcome = Run({"--csv", csv, "sweep"});
    EXPECT_EQ(outcome.status, 0);
    ExpectShippedSweepWarning(outcome.err);
    EXPECT_NE(outcome.out.find("alfa**=13.000 < alfa*=14.500, значит aопт=13.000\n"
                               "Минимально возможная ошибка e(13.000)=0.21077\n"
                               "Для оптимальной степени устойчивости alfaопт=13.00000 Ke=10.98500 "
                               "b2=0.0086481562 b1=0.1852526218\n"),
              std::string::npos);

    std::istringstream rows(ReadFile(csv));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "alfa,e,umax,u0");
    int count = 0;
    float alfa = 0, e = 0, umax = 0, u0 = 0;
    while (std::getline(rows, row)) {
        ++count;
        ASSERT_EQ(std::sscanf(row.c_str(), "%f,%f,%f,%f", &alfa, &e, &umax, &u0), 4) << row;
    }
    EXPECT_EQ(count, 20);
    EXPECT_EQ(alfa, 14.5f);
    EXPECT_EQ(u0, 10.0f);
}

TEST_F(CliProcess, SweepFaultKeepsTheLinesAndPointsBeforeIt)
{
    const std::string csv = (dir.Path() / "points.csv").string();
    const Outcome outcome = Run({"--params",
                                 Params("[Data]\nKu=1\n[L1P]\na2=1\na1=1\n[alfa]\nalfa1=-1\nalfa2=1\nalfastep=0.5\n"
                                        "[Model]\ntfinite=0\n"),
                                 "--csv", csv, "sweep"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "Floating point division by zero.\n");
    EXPECT_TRUE(outcome.out.ends_with("Выполняю расчет...\n"));
    EXPECT_EQ(ReadFile(csv), "alfa,e,umax,u0\n-1,0,0,0.100000001\n-0.5,0,0,0.100000001\n");
}

TEST_F(CliProcess, SweepDrawsTheChartWithoutADisplay)
{
    if (!MODALSYNTH_PICTURES)
        GTEST_SKIP() << "built without the UI: no picture module";
    const std::string png = (dir.Path() / "chart.png").string();
    const Outcome outcome = Run({"--png", png, "sweep"}, "LC_ALL=C.UTF-8 DISPLAY= WAYLAND_DISPLAY=");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ExpectShippedSweepWarning(outcome.err);  // nothing of Qt's own
    const std::string picture = ReadFile(png);
    ASSERT_GT(picture.size(), 24u);
    EXPECT_EQ(picture.substr(1, 3), "PNG");
    // Width and height stand big-endian in the IHDR chunk.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(picture[at]) << 24) | (static_cast<unsigned char>(picture[at + 1]) << 16) |
               (static_cast<unsigned char>(picture[at + 2]) << 8) | static_cast<unsigned char>(picture[at + 3]);
    };
    EXPECT_EQ(be32(16), 742);
    EXPECT_EQ(be32(20), 337);
}

TEST_F(CliProcess, UnwritableOutputIsAnError)
{
    const std::string path = (dir.Path() / "no" / "such" / "dir.csv").string();
    const Outcome outcome = Run({"--csv", path, "sweep"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "Не удалось записать " + path + ": Нет такого файла или каталога\n");
}

TEST_F(CliProcess, FullDiskIsAnErrorForEveryOutput)
{
    // /dev/full takes the open but fails every write, as a full disk does.
    const std::string params = Params(test::kExampleFile);
    const struct {
        std::vector<std::string> args;
        std::string stdoutTo;
        std::string message;
    } cases[] = {
        {{"--params", params, "coefficients", "10"}, "/dev/full", "Не удалось записать стандартный вывод"},
        {{"--params", params, "sweep"}, "/dev/full", "Не удалось записать стандартный вывод"},
        {{"--help"}, "/dev/full", "Не удалось записать стандартный вывод"},
        {{"--params", params, "--csv", "/dev/full", "sweep"}, "",
         "Не удалось записать /dev/full: На устройстве не осталось свободного места"},
        {{"--params", params, "--png", "/dev/full", "sweep"}, "",
         "Не удалось записать /dev/full: На устройстве не осталось свободного места"},
    };
    for (const auto& c : cases) {
        if (!MODALSYNTH_PICTURES && std::find(c.args.begin(), c.args.end(), "--png") != c.args.end())
            continue;  // built without the UI: no picture module
        const Outcome outcome = Run(c.args, "LC_ALL=C.UTF-8 DISPLAY= WAYLAND_DISPLAY=", c.stdoutTo);
        EXPECT_EQ(outcome.status, 2) << c.args.back() << " " << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

}  // namespace
}  // namespace modalsynth
