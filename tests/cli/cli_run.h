// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs modalsynth-cli as a child process with its standard streams in files,
// for the tests that look at files, signals and what the process loads.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace modalsynth::test {

struct CliOutcome {
    int status = -1;  // the exit status, or -1 when a signal ended the process
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// A started modalsynth-cli: environment LC_ALL=C.UTF-8 plus `environment`,
// SIGINT, SIGTERM, SIGHUP and SIGPIPE at their default actions, streams into
// `streams`/out and `streams`/err.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::filesystem::path& streams,
               const std::vector<std::string>& environment = {}, const std::string& program = MODALSYNTH_CLI);
    pid_t Pid() const { return pid_; }
    CliOutcome Wait();

private:
    pid_t pid_ = -1;
    std::filesystem::path streams_;
};

// Runs it to the end.
CliOutcome RunCli(const std::vector<std::string>& args, const std::filesystem::path& streams,
                  const std::vector<std::string>& environment = {});

std::string FileBytes(const std::filesystem::path& path);

// Every file of a folder (not its subfolders) with its bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF).
bool IsUtf8(const std::string& bytes);

// Whether a message is exactly one line: text without a line break, then "\n".
bool IsOneLine(const std::string& message);

}  // namespace modalsynth::test
