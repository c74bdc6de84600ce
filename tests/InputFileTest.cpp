// A file read whole is told from one rewritten while it is read: its size and
// its times as the system keeps them, to its finest step. The same test runs
// on Linux and, cross-built, under Wine.

#include "InputFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// Sets a file's last write time to whole seconds since 1970 plus milliseconds.
void Set_Write_Time(const std::filesystem::path& path, long long seconds, int milliseconds)
{
#ifdef _WIN32
    // FILETIME counts 100 ns steps from 1601.
    const long long steps = (seconds + 11644473600LL) * 10000000LL + milliseconds * 10000LL;
    FILETIME time{DWORD(steps & 0xFFFFFFFF), DWORD(steps >> 32)};
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
#else
    const struct timespec time = {time_t(seconds), long(milliseconds) * 1000000L};
    const struct timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

// A rewrite of the same size whose write time moves by a millisecond, within
// one second: a check in whole seconds would miss it.
TEST(InputFile, AWriteTimeMovedByAMillisecondIsAChange)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's file systems keep write times in whole seconds";
#endif
    TempFolder folder;
    const auto path = folder / "picture.bin";
    Write_Bytes(path, {1, 2, 3, 4});
    Set_Write_Time(path, 1700000000, 0);
    InputFile file;
    ASSERT_TRUE(file.Open(path, "picture file")) << file.Error();
    EXPECT_FALSE(file.Changed());
    Set_Write_Time(path, 1700000000, 1);
    EXPECT_TRUE(file.Changed());
}

}  // namespace
