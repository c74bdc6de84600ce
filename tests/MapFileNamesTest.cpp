// Maps under names users give them: spaces, letters beyond ASCII, names at the
// file system's length limit, and saves that fail with an earlier map in place.
// Runs on Linux and, cross-built, on Windows (under Wine in the tests).

#include "MapFile.h"
#include "WorkingImage.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

class MapFileNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PixArray[0][0] = 0xF800;
        PixArray[1][0] = 0x0000;
        TranspColor = 0;
    }
    const Bytes RedBlack = {0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00};
    TempFolder folder;
};

TEST_F(MapFileNamesTest, SpacesAndLettersBeyondAsciiWriteAndRead)
{
    const fs::path inside = folder.Path() / fs::path(u8"Bilder für Öl ñandú");
    fs::create_directories(inside);
    for (const char8_t* name : {u8"my tile.map", u8"Ærøskøbing.map", u8"絵 のマップ.map"}) {
        SCOPED_TRACE(reinterpret_cast<const char*>(name));
        const fs::path map = inside / fs::path(name);
        Write_Map(map, 2, 1);
        EXPECT_EQ(Read_Bytes(map), RedBlack);
        const MapContent words = Read_Map_Content(map);
        EXPECT_EQ(words.Width, 2);
        ASSERT_EQ(words.Count(), 2u);
        EXPECT_EQ(words.Pixel(0), 0xFC00);
        EXPECT_EQ(words.Pixel(1), 0x0000);
    }
}

// The longest name the platform takes: 255 bytes on Linux; on Windows, a full
// path of MAX_PATH - 1 characters (without long-path support).
TEST_F(MapFileNamesTest, NamesAtTheLengthLimitSave)
{
#ifdef _WIN32
    const std::size_t pathLength = folder.Path().wstring().size() + 1;
    ASSERT_LT(pathLength + 8, std::size_t(MAX_PATH - 1));
    const std::size_t nameLength = std::min<std::size_t>(255, MAX_PATH - 1 - pathLength);
#else
    const std::size_t nameLength = 255;
#endif
    const fs::path map = folder / (std::string(nameLength - 4, 'n') + ".map");
    Write_Bytes(map, {0x00, 0x00, 0x00, 0x00});  // an earlier map, replaced
    Write_Map(map, 2, 1);
    EXPECT_EQ(Read_Bytes(map), RedBlack);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{map.filename().string()});
}

// A folder, or a missing file, where a map is expected is refused with a reason.
TEST_F(MapFileNamesTest, NamesThatAreNotMapsAreRefusedWithTheirReason)
{
    fs::create_directory(folder / "folder.map");
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {folder / "folder.map", "is a folder"},
        {folder / "missing.map", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        try {
            Read_Map_Content(c.path);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Reason(), c.reason);
        }
    }
}

// A save that stops before its commit leaves the earlier map whole and nothing else.
TEST_F(MapFileNamesTest, AbandonedSaveKeepsTheEarlierMap)
{
    const fs::path map = folder / "tile.map";
    Write_Bytes(map, {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80});
    {
        const auto staged = Stage_Map(map, 2, 1);
        EXPECT_EQ(Read_Bytes(map), (Bytes{0x01, 0x00, 0x01, 0x00, 0x1F, 0x80}));
    }
    EXPECT_EQ(Read_Bytes(map), (Bytes{0x01, 0x00, 0x01, 0x00, 0x1F, 0x80}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"tile.map"});
}

#ifdef _WIN32
// Windows: an earlier map held open by another program without sharing cannot
// be replaced; the save fails, the map stays whole and no temporary is left.
TEST_F(MapFileNamesTest, MapHeldOpenByAnotherProgramStaysWhole)
{
    const fs::path map = folder / "held.map";
    Write_Bytes(map, {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80});
    HANDLE held = CreateFileW(map.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(Write_Map(map, 2, 1), FileError);
    CloseHandle(held);
    EXPECT_EQ(Read_Bytes(map), (Bytes{0x01, 0x00, 0x01, 0x00, 0x1F, 0x80}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"held.map"});
}
#endif

}  // namespace
