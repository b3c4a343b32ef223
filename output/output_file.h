// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace modalsynth {

// One output file, written in full or not at all. The bytes go to a
// temporary file in the target's folder (created with the umask applied, and
// given the old file's mode when there is one) and replace the target only on
// Commit; until then the old file stays as it was. The temporary file has no
// name (O_TMPFILE) until Commit links it in beside the target and renames it
// over the target, so no end of the program, SIGKILL included, leaves it
// behind; where the file system lacks O_TMPFILE it is named
// ".<name>.<pid>-<n>.tmp" from the start and removed when the object goes, or
// when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends the program. A target that is a device or a pipe (/dev/null) is written
// directly. A link is followed: the file it names is replaced. Nothing is
// forced to the disk (fsync): an output can be made again, and forcing it
// would cost more than the whole command.
class OutputFile {
public:
    // Checks the path and creates the temporary file; a path that cannot be
    // written (empty, a folder, a missing or read-only folder) is an
    // ExitError with status 2 naming the path and the reason.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes (buffered); a failure shows on Commit.
    void Write(std::string_view bytes);

private:
    friend void CommitAll(std::span<OutputFile* const> files);
    void Close();
    void Replace();
    void LinkUnnamed();
    void Flush();
    [[noreturn]] void Fail(int error) const;

    std::string path_;       // as given, for the messages
    std::string target_;     // the file it names, links followed
    std::string temporary_;  // empty when the target is written directly, or not yet linked
    bool unnamed_ = false;   // an O_TMPFILE file, linked in as temporary_ on Replace
    int fd_ = -1;
    int slot_ = -1;          // in the list of files to remove on a signal
    int error_ = 0;          // the first failure of a write
    bool replaced_ = false;
    std::string buffer_;
};

// Completes the files (null ones skipped): first every file is written out
// and closed, then each replaces its target, so that a failure to write one
// (a full disk) leaves all targets as they were. Throws an ExitError with
// status 2 naming the file and the reason.
void CommitAll(std::initializer_list<OutputFile*> files);
void CommitAll(std::span<OutputFile* const> files);

}  // namespace modalsynth
