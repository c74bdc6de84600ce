// Names near and past Windows' classic limit of 260 characters: the save's
// temporary is longer than the map's own name, so a map whose path is within
// the limit must still be written where its temporary's path is not.

#include "LongPath.h"
#include "MapFile.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder whose path is exactly length characters, made in steps of up to 20.
fs::path Deep_Folder(const fs::path& base, std::size_t length)
{
    std::wstring path = base.native();
    while (path.size() < length) {
        const std::size_t room = length - path.size();
        std::size_t step = std::min<std::size_t>(21, room);  // "\" and the name
        if (room - step == 1)
            --step;  // never leave room for a "\" alone
        path += L'\\' + std::wstring(step - 1, L'd');
        CreateDirectoryW(Long_Path(path).c_str(), nullptr);
    }
    return path;
}

TEST(LongPath, ShortPathsStayAsTheyAre)
{
    EXPECT_EQ(Long_Path(L"C:\\maps\\tile.map"), fs::path(L"C:\\maps\\tile.map"));
    const std::wstring at248 = L"C:\\" + std::wstring(245, L'a');
    EXPECT_EQ(Long_Path(at248 + L".x").native().rfind(LR"(\\?\)", 0), 0u);
    EXPECT_EQ(Long_Path(at248.substr(0, 247)), fs::path(at248.substr(0, 247)));
}

TEST(LongPath, LongPathsTakeTheExtendedForm)
{
    const std::wstring name(300, L'n');
    EXPECT_EQ(Long_Path(L"C:\\a\\..\\b/" + name), fs::path(L"\\\\?\\C:\\b\\" + name));
    EXPECT_EQ(Long_Path(L"\\\\server\\share\\" + name),
              fs::path(L"\\\\?\\UNC\\server\\share\\" + name));
    const fs::path extended(L"\\\\?\\C:\\" + name);
    EXPECT_EQ(Long_Path(extended), extended);
}

// The folder is 233 characters deep: the map's path (239) is within the limit,
// its temporary's (260) is not.
TEST(LongPath, MapIsSavedWhereItsTemporaryNameIsPastTheLimit)
{
    wchar_t temporaryFolder[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temporaryFolder), 0u);
    const fs::path base =
        fs::path(temporaryFolder) / (L"gridmosa-long-" + std::to_wstring(GetCurrentProcessId()));
    CreateDirectoryW(base.c_str(), nullptr);
    const fs::path folder = Deep_Folder(base.lexically_normal(), 233);
    ASSERT_EQ(folder.native().size(), 233u);
    const fs::path map = folder / L"x.map";
    ASSERT_LT(map.native().size(), std::size_t(MAX_PATH));
    const fs::path temporary = folder / L".gridmosa-000000000000.tmp";
    ASSERT_GE(temporary.native().size(), std::size_t(MAX_PATH));
    EXPECT_EQ(Long_Path(temporary).native().rfind(LR"(\\?\)", 0), 0u);

    PixArray[0][0] = 0xF800;
    PixArray[1][0] = 0x001F;
    TranspColor = 0x001F;
    EXPECT_NO_THROW(Write_Map(map, 2, 1));
    std::ifstream in(Long_Path(map), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, std::string("\x02\x00\x01\x00\x00\xFC\x1F\x00", 8));
    in.close();

    std::error_code ignored;
    fs::remove_all(Long_Path(base), ignored);
}

}  // namespace
