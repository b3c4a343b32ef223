// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

#include <clocale>
#include <tuple>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace modalsynth::test {

// A fresh directory under the system's temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes `content` to a file in the directory and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// The names of a folder's entries, sorted.
std::vector<std::filesystem::path> FolderContent(const std::filesystem::path& folder);

// The log as a list of lines.
class CapturedLog : public LogSink {
public:
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Records the messages shown to the user.
class CapturedMessages : public MessageSink {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Counts the command's checkpoints (one after each step) and its waits for a
// step; asks to stop once it has passed `stopAt` checkpoints or `stopAtWait`
// waits (never for a 0).
class CountingPump : public EventPump {
public:
    explicit CountingPump(int stopAt = 0, int stopAtWait = 0) : stopAt_(stopAt), stopAtWait_(stopAtWait) {}
    void Checkpoint() override { ++count; }
    void Waiting() override { ++waits; }
    bool StopRequested() const override
    {
        return (stopAt_ > 0 && count >= stopAt_) || (stopAtWait_ > 0 && waits >= stopAtWait_);
    }
    int count = 0;
    int waits = 0;

private:
    int stopAt_;
    int stopAtWait_;
};

// Why a test that needs the locale `name` cannot run here (it is not
// installed), or empty when it can. Always empty when the environment variable
// CI is set: there a missing prerequisite fails the test instead of skipping it.
std::string MissingLocale(const char* name);

// Skips the calling GoogleTest test, with the reason, when MissingLocale says so.
#define MODALSYNTH_SKIP_WITHOUT_LOCALE(name) \
    if (const std::string why = ::modalsynth::test::MissingLocale(name); !why.empty()) GTEST_SKIP() << why

// Switches LC_NUMERIC to a real locale for the object's lifetime; throws when
// the locale is not installed, so a test never passes on a silent fallback.
class ScopedNumericLocale {
public:
    explicit ScopedNumericLocale(const char* name);
    ~ScopedNumericLocale();

private:
    std::string previous_;
};

// A readable test name that stays the same from build to build: the case's
// place in its table, then its texts spelled in letters, digits and "_"
// ("-2.5" becomes "minus2pt5").
std::string CaseName(std::size_t index, std::initializer_list<std::string_view> texts);

// The name of a parameterised case whose parameter has a `NameParts()` member.
struct ReadableCaseName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return std::apply([&](auto... parts) { return CaseName(info.index, {parts...}); }, info.param.NameParts());
    }
};

// Runs `body` in a child process without root's rights (as the user nobody
// when the tests run as root, so that file permissions apply) and returns
// its result, or -1 when the child did not end normally.
int RunWithoutRootRights(const std::function<int()>& body);

// The locale with a decimal comma that the set-up generates.
inline constexpr const char* kCommaLocale = "ru_RU.UTF-8";

// The example parameter file that ships with the tool.
inline const std::string kExampleFile =
    "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n"
    "[L1P]\na2=0.01\na1=0.2\n"
    "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.5\n"
    "[Model]\nfactor=10\ntfinite=5\n";

}  // namespace modalsynth::test
