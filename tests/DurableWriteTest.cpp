// A written map reaches the disk before it takes its name, and its folder's
// entry after: observed by running one save under strace.

#include "CanRun.h"
#include "MapFile.h"
#include "ReplacingFile.h"
#include "WorkingImage.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>
#include <string>
#include <vector>

namespace {

const char ChildVariable[] = "GRIDMOSA_DURABLE_WRITE_CHILD";

std::vector<std::string> Lines_Of(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(DurableWrite, SyncsTheFileBeforeTheRenameAndTheFolderAfter)
{
    // Run again under strace, this test only writes the map it is given.
    if (const char* map = std::getenv(ChildVariable)) {
        Write_Map(map, 3, 2);
        return;
    }
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
        SKIP_WHERE_IT_CANNOT_RUN(
            "strace cannot trace here (not installed, or ptrace not permitted)");

    TempFolder folder;
    const std::filesystem::path map = folder / "tile.map", log = folder / "trace.log";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // LeakSanitizer cannot work under ptrace: a sanitizer build's leak check is
    // left to the runs without strace.
    const std::string command =
        std::string(ChildVariable) + "='" + map.string() +
        "' ASAN_OPTIONS=detect_leaks=0 strace -f -y -o '" + log.string() +
        "' -e trace=fsync,fdatasync,rename,renameat,renameat2,linkat '" + self +
        "' --gtest_filter=DurableWrite.SyncsTheFileBeforeTheRenameAndTheFolderAfter"
        " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the save under strace failed";
    ASSERT_EQ(std::filesystem::file_size(map), 4u + 2 * 6);

    // Each call as strace -y shows it: fsync(5</folder/#1234>(deleted)) = 0,
    // renameat2(4</folder>, ".gridmosa-....tmp", 4</folder>, "tile.map", 0) = 0.
    const std::string folderPath = folder.Path().string();
    auto succeeded = [](const std::string& line) {
        return line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
    };
    // The path of the descriptor a sync call names, or nullopt for other calls.
    auto synced_path = [](const std::string& line) -> std::optional<std::string> {
        const std::size_t call = line.find("sync(");
        if (call == std::string::npos || (line.find("fsync(") == std::string::npos &&
                                          line.find("fdatasync(") == std::string::npos))
            return std::nullopt;
        const std::size_t open = line.find('<', call), close = line.find('>', open);
        if (open == std::string::npos || close == std::string::npos)
            return std::nullopt;
        return line.substr(open + 1, close - open - 1);
    };
    int renameLine = -1, fileSyncLine = -1, folderSyncLine = -1;
    const std::vector<std::string> lines = Lines_Of(log);
    for (int i = 0; i < int(lines.size()); ++i) {
        const std::string& line = lines[std::size_t(i)];
        if (!succeeded(line))
            continue;
        if (line.find("rename") != std::string::npos &&
            line.find("\"tile.map\"") != std::string::npos && renameLine < 0)
            renameLine = i;
        else if (const auto path = synced_path(line)) {
            if (*path == folderPath && renameLine >= 0 && folderSyncLine < 0)
                folderSyncLine = i;
            else if (*path != folderPath && renameLine < 0)
                fileSyncLine = i;
        }
    }
    std::string trace;
    for (const std::string& line : lines)
        trace += line + "\n";
    EXPECT_GE(renameLine, 0) << trace;
    EXPECT_GE(fileSyncLine, 0) << "no flush of the map before its rename\n" << trace;
    EXPECT_GT(folderSyncLine, renameLine) << "no flush of the folder after the rename\n" << trace;
}

// A program killed while it writes a map leaves nothing behind: the data sits
// in an unnamed file until the last step, and the earlier map stays whole.
TEST(DurableWrite, KilledWhileWritingLeavesNothingBehind)
{
    TempFolder folder;
    const std::vector<std::uint8_t> earlier = {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80};
    Write_Bytes(folder / "tile.map", earlier);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto staged = Stage_Map(folder / "tile.map", 3, 2);  // written, not yet named
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"tile.map"});
    EXPECT_EQ(Read_Bytes(folder / "tile.map"), earlier);
}

// A file that a write at an offset failed to fill (here: it meets the file
// size limit) never takes the target's name, whichever commit is asked for.
TEST(DurableWrite, FileWithAFailedWriteNeverTakesTheName)
{
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "Commit_All" : "Commit");
        TempFolder folder;
        const std::vector<std::uint8_t> earlier = {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80};
        Write_Bytes(folder / "tile.map", earlier);
        ReplacingFile file;
        ASSERT_TRUE(file.Open(folder / "tile.map"));

        const std::vector<std::uint8_t> block(8192, 0xAB);
        struct rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const struct rlimit small = {4096, limit.rlim_max};
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the signal
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool first = file.Write_At(0, block.data(), 1024);
        const bool second = file.Write_At(1024, block.data(), block.size());
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);

        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(file.Error(), std::error_code(EFBIG, std::generic_category()).message());
        const bool committed =
            together ? ReplacingFile::Commit_All({&file}).front() : file.Commit();
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.Error(), std::error_code(EFBIG, std::generic_category()).message());
        EXPECT_EQ(Read_Bytes(folder / "tile.map"), earlier);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"tile.map"});
    }
}

// Links of this process's open descriptors, as /proc shows them: an unlinked
// file's name ends in " (deleted)".
std::vector<std::string> Open_Files()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error)
            files.push_back(target.string());
    }
    return files;
}

// The file a commit replaced is held until the ReplacingFile ends, so that a
// caller can free it off its path, and no longer: no descriptor outlives the
// object. A pipe under the name is not opened, so nothing waits for a writer.
TEST(DurableWrite, NoDescriptorOutlivesTheFileAndTheReplacedFileIsLetGo)
{
    TempFolder folder;
    Write_Bytes(folder / "tile.map", {0x01, 0x02, 0x03});
    const std::size_t before = Open_Files().size();
    for (const char* name : {"tile.map", "new.map"}) {
        SCOPED_TRACE(name);
        {
            const auto staged = Stage_Map(folder / name, 3, 2);
            ASSERT_TRUE(staged->Commit()) << staged->Error();
            // Committed, the file holds nothing of the one it replaced.
            const std::vector<std::string> open = Open_Files();
            EXPECT_EQ(std::count(open.begin(), open.end(), (folder / name).string() + " (deleted)"),
                      0);
        }
        EXPECT_EQ(Open_Files().size(), before);
        EXPECT_EQ(std::filesystem::file_size(folder / name), 4u + 2 * 6);
    }
}

}  // namespace

namespace {

// A Unix socket bound at path, as a server leaves one.
bool Make_Socket(const std::filesystem::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (fd < 0 || name.size() >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

TEST(DurableWrite, OnlyRegularFilesAreReplaced)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe.map").c_str(), 0600), 0);
    ASSERT_TRUE(Make_Socket(folder / "socket.map"));
    std::filesystem::create_directory(folder / "folder.map");
    std::filesystem::create_symlink("pipe.map", folder / "link to pipe.map");
    // A device like /dev/null, made here; only where the system lets us.
    const bool device = ::mknod((folder / "null.map").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const struct {
        const char* name;
        const char* reason;
        mode_t type;
    } cases[] = {
        {"pipe.map", "is a named pipe, not a regular file", S_IFIFO},
        {"socket.map", "is a socket, not a regular file", S_IFSOCK},
        {"folder.map", "is a folder", S_IFDIR},
        {"link to pipe.map", "is a named pipe, not a regular file", S_IFIFO},
        {"null.map", "is a device, not a regular file", S_IFCHR},
    };
    const std::vector<std::string> before = folder.Names();
    PixArray[0][0] = 0xFFFF;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "null.map" && !device)
            continue;
        try {
            Write_Map(folder / c.name, 1, 1);
            ADD_FAILURE() << "replaced";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Reason(), c.reason);
        }
        struct stat status;
        ASSERT_EQ(::stat((folder / c.name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type);
        EXPECT_EQ(folder.Names(), before);
    }
}

TEST(DurableWrite, DanglingLinkGetsItsTargetCreatedThroughIt)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "maps");
    std::filesystem::create_symlink("maps/real.map", folder / "tile.map");
    std::filesystem::create_symlink("chain.map", folder / "first.map");
    std::filesystem::create_symlink("maps/end.map", folder / "chain.map");
    for (const char* name : {"tile.map", "first.map"}) {
        SCOPED_TRACE(name);
        Write_Map(folder / name, 3, 2);
        EXPECT_TRUE(std::filesystem::is_symlink(folder / name));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "chain.map"));
    EXPECT_EQ(std::filesystem::file_size(folder / "maps" / "real.map"), 4u + 2 * 6);
    EXPECT_EQ(std::filesystem::file_size(folder / "maps" / "end.map"), 4u + 2 * 6);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"chain.map", "first.map", "maps", "tile.map"}));
}

TEST(DurableWrite, ReplacedFileKeepsItsOwnerAndOnlyItsPermissionBits)
{
    if (::geteuid() != 0)
        SKIP_WHERE_IT_CANNOT_RUN("giving a file to another user needs root");
    TempFolder folder;
    const auto map = folder / "theirs.map";
    Write_Bytes(map, {0x01});
    ASSERT_EQ(::chown(map.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(map.c_str(), 04755), 0);
    Write_Map(map, 3, 2);
    struct stat status;
    ASSERT_EQ(::stat(map.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 23456u);
    EXPECT_EQ(status.st_mode & 07777, 0755u);  // never set-user-ID from a picture's bytes
    EXPECT_EQ(status.st_size, 4 + 2 * 6);
}
