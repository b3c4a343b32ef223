// SPDX-License-Identifier: GPL-3.0-or-later
// Makes chosen system calls fail, for the tests of a save that the disk
// refuses. Loaded with LD_PRELOAD. MODALSYNTH_FAIL_CALLS lists the calls to
// fail ("fsync" for fsync and fdatasync, "rename" for rename, renameat and
// renameat2, comma-separated); MODALSYNTH_FAIL_PATH is a part of the path the
// call acts on. A call that matches both does nothing and fails with EIO;
// every other call goes through.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Fails(const char* family, const std::string& path)
{
    const char* calls = std::getenv("MODALSYNTH_FAIL_CALLS");
    const char* part = std::getenv("MODALSYNTH_FAIL_PATH");
    if (calls == nullptr || part == nullptr || *part == '\0')
        return false;
    const std::string list = "," + std::string(calls) + ",";
    return list.find("," + std::string(family) + ",") != std::string::npos && path.find(part) != std::string::npos;
}

// The path an open descriptor stands for; AT_FDCWD is the working folder.
std::string DescriptorPath(int fd)
{
    if (fd == AT_FDCWD)
        return ".";
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string PathAt(int dirFd, const char* path)
{
    return path[0] == '/' ? path : DescriptorPath(dirFd) + "/" + path;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int Refuse()
{
    errno = EIO;
    return -1;
}

}  // namespace

extern "C" {

// Lets a test check that the shim is loaded.
int modalsynth_failing_syscalls_loaded()
{
    return 1;
}

int fsync(int fd)
{
    static const auto real = Next<int (*)(int)>("fsync");
    return Fails("fsync", DescriptorPath(fd)) ? Refuse() : real(fd);
}

int fdatasync(int fd)
{
    static const auto real = Next<int (*)(int)>("fdatasync");
    return Fails("fsync", DescriptorPath(fd)) ? Refuse() : real(fd);
}

int rename(const char* from, const char* to)
{
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return Fails("rename", PathAt(AT_FDCWD, from)) || Fails("rename", PathAt(AT_FDCWD, to)) ? Refuse()
                                                                                               : real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return Fails("rename", PathAt(fromDir, from)) || Fails("rename", PathAt(toDir, to)) ? Refuse()
                                                                                         : real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return Fails("rename", PathAt(fromDir, from)) || Fails("rename", PathAt(toDir, to))
               ? Refuse()
               : real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
