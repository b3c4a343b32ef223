// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/cli_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

// Starts a program with posix_spawn, sends its standard output and error to the files out and err
// in a folder the caller names, and turns the way it ended into a CliOutcome. The constructor
// starts the child and Wait() collects it. The two files are read only after waitpid returns, when
// the child can write no more. Runs that share a folder overwrite each other's files, but an
// outcome already returned keeps its own copy of the bytes. The remaining functions check or read
// what a run left behind.
extern char** environ;

namespace modalsynth::test {

CliProcess::CliProcess(const std::vector<std::string>& args, const std::filesystem::path& streams,
                       const std::vector<std::string>& environment, const std::string& program)
    : streams_(streams)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!std::string(*entry).starts_with("LC_ALL="))
            env.emplace_back(*entry);
    env.emplace_back("LC_ALL=C.UTF-8");
    env.insert(env.end(), environment.begin(), environment.end());
    // These pointers lead into the strings of env, so env must be complete first: a later
    // insertion could move the strings and leave the pointers dangling. The same holds for argList
    // and argv.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // By convention argv[0] is the program itself, so the caller's arguments start at index 1.
    std::vector<std::string> argList{program};
    argList.insert(argList.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argList)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (streams / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (streams / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A test run in the background may have these ignored or blocked; the
    // program must see them as a terminal would send them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    // The set is still empty here and is copied into the attributes, so the child starts with no
    // signal blocked. The same variable is then filled for the default actions; setting the mask
    // after that would block those four signals.
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // Without these flags posix_spawn ignores both sets.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int failed = posix_spawn(&pid_, program.c_str(), &files, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0)
        throw std::runtime_error("cannot start " + program);
}

CliOutcome CliProcess::Wait()
{
    int raw = 0;
    CliOutcome outcome;
    // If waitpid does not return this child, the outcome keeps status -1 and signal 0, which
    // differs from both an exit and a death by signal.
    if (::waitpid(pid_, &raw, 0) == pid_) {
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    }
    outcome.out = FileBytes(streams_ / "out");
    outcome.err = FileBytes(streams_ / "err");
    return outcome;
}

CliOutcome RunCli(const std::vector<std::string>& args, const std::filesystem::path& streams,
                  const std::vector<std::string>& environment)
{
    return CliProcess(args, streams, environment).Wait();
}

std::string FileBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.is_directory())
            files[entry.path().filename().string()] = entry.is_regular_file() ? FileBytes(entry.path()) : "(not a file)";
    return files;
}

bool IsUtf8(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        unsigned long code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            more = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is refused before its missing bytes are read:
        // a lone 0xC3 at i = 0 gives 0 + 1 >= 1.
        if (i + static_cast<std::size_t>(more) >= bytes.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: 0xD1 0x84 starts as 0x11 and becomes 0x444.
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes, this is the least value that needs that
        // length. 0xC0 0x80 decodes to 0, below 0x80, so it is refused as overlong.
        const unsigned long smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

bool IsOneLine(const std::string& message)
{
    // The first line break must be the last character. The check for empty is needed because there
    // size() - 1 wraps round to npos, which is also what find returns. A lone "\n" passes.
    return !message.empty() && message.find('\n') == message.size() - 1;
}

}  // namespace modalsynth::test
