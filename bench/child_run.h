// SPDX-License-Identifier: GPL-3.0-or-later
// One run of a program as a child process, started as a user starts it
// (posix_spawn, streams on /dev/null), with what the kernel measured of it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

struct ChildRun {
    int status = -1;             // as wait4 gives it; 0 when the program exited with 0
    double cpuSeconds = 0;       // user and system time
    double peakMegabytes = 0;    // the peak resident set (ru_maxrss)
};

inline ChildRun RunChild(const char* program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    pid_t pid = -1;
    struct rusage usage {};
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0)
        ::wait4(pid, &run.status, 0, &usage);
    posix_spawn_file_actions_destroy(&files);
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// The shipped plant's parameter file with the sweep's step and the run's length given.
inline std::string ShippedPlant(const std::string& alfastep, const std::string& tfinite)
{
    return "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
           "[alfa]\nalfa1=5\nalfa2=15\nalfastep=" + alfastep + "\n[Model]\nfactor=10\ntfinite=" + tfinite + "\n";
}
