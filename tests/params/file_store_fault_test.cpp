// SPDX-License-Identifier: GPL-3.0-or-later
// The atomic save when the disk refuses the flush or the rename: the error is
// reported, the old file stays as it was and no temporary file is left. The
// refusals come from failing_syscalls_shim.cpp, loaded with LD_PRELOAD.
#include "params/file_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace modalsynth {
namespace {

namespace fs = std::filesystem;

// Makes the named calls fail on paths that contain `part` while it lives.
class FailingCalls {
public:
    FailingCalls(const char* calls, const char* part)
    {
        ::setenv("MODALSYNTH_FAIL_CALLS", calls, 1);
        ::setenv("MODALSYNTH_FAIL_PATH", part, 1);
    }
    ~FailingCalls()
    {
        ::unsetenv("MODALSYNTH_FAIL_CALLS");
        ::unsetenv("MODALSYNTH_FAIL_PATH");
    }
};

class FailingSave : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_NE(::dlsym(RTLD_DEFAULT, "modalsynth_failing_syscalls_loaded"), nullptr)
            << "run through ctest, which loads the shim with LD_PRELOAD";
    }
};

TEST_P(FailingSave, ReportsAndLeavesTheOldFile)
{
    test::TempDir dir;
    const std::string old = "[Data]\r\nu0=10 ; old\r\n";
    const fs::path file = dir.Write("params.txt", old);
    {
        const FailingCalls refuse(GetParam(), "params.txt");
        try {
            WriteFileAtomically(file, "new");
            ADD_FAILURE() << "the save did not report the failing " << GetParam();
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find("Ошибка ввода/вывода"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(test::FolderContent(dir.Path()), std::vector<fs::path>{"params.txt"});

    // The same calls on other paths go through.
    const FailingCalls elsewhere(GetParam(), "another-file");
    WriteFileAtomically(file, "new");
    EXPECT_EQ(ReadWholeFile(file), "new");
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingSave, ::testing::Values("fsync", "rename"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace modalsynth
