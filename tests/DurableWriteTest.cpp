// A written map reaches the disk before it takes its name, and its folder's
// entry after: observed by running one save under strace.

#include "MapFile.h"
#include "WorkingImage.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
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
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";

    TempFolder folder;
    const std::filesystem::path map = folder / "tile.map", log = folder / "trace.log";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(ChildVariable) + "='" + map.string() + "' strace -f -y -o '" +
                                log.string() +
                                "' -e trace=fsync,fdatasync,rename,renameat,renameat2,linkat '" + self +
                                "' --gtest_filter=DurableWrite.SyncsTheFileBeforeTheRenameAndTheFolderAfter"
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(map))
        GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?)";
    ASSERT_EQ(std::filesystem::file_size(map), 4u + 2 * 6);

    // Each call as strace -y shows it: fsync(5</folder/#1234>(deleted)) = 0,
    // renameat2(4</folder>, ".gridmosa-....tmp", 4</folder>, "tile.map", 0) = 0.
    const std::string folderPath = folder.Path().string();
    const std::regex sync(R"(\b(fsync|fdatasync)\(\d+<([^>]*)>.*\) = 0)");
    const std::regex rename(R"(\brename(at2?)?\(.*"tile\.map".*\) = 0)");
    int renameLine = -1, fileSyncLine = -1, folderSyncLine = -1;
    const std::vector<std::string> lines = Lines_Of(log);
    for (int i = 0; i < int(lines.size()); ++i) {
        std::smatch match;
        if (std::regex_search(lines[std::size_t(i)], rename) && renameLine < 0)
            renameLine = i;
        else if (std::regex_search(lines[std::size_t(i)], match, sync)) {
            if (match[2] == folderPath && renameLine >= 0 && folderSyncLine < 0)
                folderSyncLine = i;
            else if (match[2] != folderPath && renameLine < 0)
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

}  // namespace
