// Names that are not regular files (named pipes, folders, devices) and memory
// running out, through the window's commands: POSIX's, Linux only.

#include "ReadingFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Opens a FIFO for writing once a deadline has passed, which releases a reader
// blocked on it: a test of a FIFO ends even if the program waits on one.
class FifoRelease {
public:
    explicit FifoRelease(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
    ~FifoRelease() { Stop(); }
    void Stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    void Run()
    {
        // Only a hang of the command comes this far: refusing a named pipe
        // takes no time at all.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!done_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done_)
            return;
        fired_ = true;
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// ---- Names that are not regular files

TEST_F(ReadingTest, NamedPipesFoldersAndDevicesAreRefusedWithoutWaiting)
{
    const fs::path fifo = Path("pipe.png"), fifoMap = Path("pipe.map");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifoMap.c_str(), 0600), 0);
    ASSERT_TRUE(fs::create_directory(Path("folder.png")));
    ASSERT_TRUE(fs::create_directory(Path("folder.map")));
    const struct {
        fs::path path;
        bool isMap;
        const char* reason;
    } cases[] = {
        {fifo, false, "is a named pipe, not a picture file"},
        {fifoMap, true, "is a named pipe, not a map file"},
        {Path("folder.png"), false, "is a folder"},
        {Path("folder.map"), true, "is a folder"},
        {"/dev/null", false, "is a device, not a picture file"},
        {"/dev/zero", true, "is a device, not a map file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        Load_Earlier_Picture();
        FifoRelease release(c.path.string());
        if (c.isMap)
            Load_Map(c.path);
        else
            Load_Image(c.path);
        release.Stop();
        EXPECT_FALSE(release.Fired()) << "the command waited on the file";
        if (c.isMap) {
            ASSERT_EQ(dialogs.Errors.size(), 1u);
            EXPECT_TRUE(Has(dialogs.Errors[0], Shown_Path(c.path))) << dialogs.Errors[0];
            EXPECT_TRUE(Has(dialogs.Errors[0], c.reason)) << dialogs.Errors[0];
            EXPECT_EQ(MapFileName, c.path);
            Expect_Earlier_Picture_State();
        } else {
            Expect_Refused_Picture(c.path, c.reason);
        }
    }
}

// ---- Memory

#if !defined(__SANITIZE_ADDRESS__)
// Address space in use by this process, in bytes.
std::uint64_t Address_Space_In_Use()
{
    std::uint64_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

// A 5000 x 5000 map needs 50 MB for its pixels and 100 MB for the display. With
// less room than that, Load ARGB stops with an error and changes nothing.
TEST_F(ReadingTest, OutOfMemoryIsAnErrorThatChangesNothing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    std::vector<std::uint8_t> header = {0x88, 0x13, 0x88, 0x13};
    {
        std::ofstream out(folder / "largest.map", std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), 4);
        const std::vector<char> row(10000, 0x7F);
        for (int y = 0; y < 5000; ++y)
            out.write(row.data(), std::streamsize(row.size()));
    }
    for (const std::uint64_t room : {std::uint64_t(20) << 20, std::uint64_t(80) << 20}) {
        SCOPED_TRACE(room >> 20);
        Load_Earlier_Picture();
        // Runs in a child process, whose address space is limited.
        auto load_with_little_room = [&] {
            const rlimit limit{Address_Space_In_Use() + room, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &limit);
            Load_Map(Path("largest.map"));
            const bool kept =
                dialogs.Errors.size() == 1 && Has(dialogs.Errors[0], "Not enough memory") &&
                PixArray[0][0] == 0xF800 && TranspColor == 0x07E0 && commands.ImgPix.Width() == 2 &&
                commands.ImgPix.Height() == 1 && Caption() == Shown_Path(earlier);
            std::fprintf(stderr, "%s\n", kept ? "state kept" : Joined(dialogs.Errors).c_str());
            std::fflush(stderr);
            std::_Exit(kept ? 0 : 1);
        };
        EXPECT_EXIT(load_with_little_room(), ::testing::ExitedWithCode(0), "state kept");
    }
}
#endif

}  // namespace
