/*
 * Checks over a table that a map's path is the picture's with the file name's last extension
 * replaced by .map, or .map appended where there is none.
 */
#include "MapPath.h"

#include <gtest/gtest.h>

namespace {

TEST(MapPathFor, ReplacesTheExtensionOfTheFileNameOnly)
{
    const struct {
        const char* picture;
        const char* map;
    } cases[] = {
        {"tile.png", "tile.map"},
        {"/art/tile.BMP", "/art/tile.map"},
        {"/art/photo.jpeg", "/art/photo.map"},
        {"/art/archive.tar.gif", "/art/archive.tar.map"},
        {"/pics/tile", "/pics/tile.map"},
        {"/pics.d/tile", "/pics.d/tile.map"},
        {"/art/.hidden.png", "/art/.hidden.map"},
        {"my tile \xC3\xA9.jpg", "my tile \xC3\xA9.map"},
#ifdef _WIN32
        {"C:\\pics.d\\tile", "C:\\pics.d\\tile.map"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // char8_t marks the bytes as UTF-8; from plain char, Windows would decode them with its
        // own code page.
        const auto utf8 = [](const char* text) {
            return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text)));
        };
        EXPECT_EQ(Map_Path_For(utf8(c.picture)), utf8(c.map));
    }
}

}  // namespace
