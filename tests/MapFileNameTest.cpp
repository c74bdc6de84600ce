/*
 * Runs two string helpers over tables of cases: cutting a substring by one-based position, and
 * turning a picture's path into its map's path.
 */
#include "MapFileName.h"

#include <gtest/gtest.h>

namespace {

TEST(Mid, TakesCountCharactersFromOneBasedStart)
{
    // Counts past the end are clipped: start 5 with count 10 leaves "ef". Start 7 on six
    // characters, or a count of zero or less, gives an empty string.
    const struct {
        const char* text;
        int start, count;
        const char* result;
    } cases[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 3, 2, "cd"},  {"abcdef", 5, 10, "ef"},
        {"abcdef", 1, 0, ""},    {"abcdef", 1, -4, ""},   {"abcdef", 7, 1, ""},
        {"", 1, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.start << " " << c.count);
        EXPECT_EQ(Mid(c.text, c.start, c.count), QString(c.result));
    }
}

TEST(MapFileNameFor, ReplacesThePicturesExtension)
{
    // The dot in /pics.d belongs to the folder, so tile gets .map appended.
    const struct {
        const char* picture;
        const char* map;
    } cases[] = {
        {"/art/tile.png", "/art/tile.map"},
        {"/art/tile.BMP", "/art/tile.map"},
        {"/art/photo.jpeg", "/art/photo.map"},
        {"/art/archive.tar.gif", "/art/archive.tar.map"},
        {"/pics/tile", "/pics/tile.map"},
        {"/pics.d/tile", "/pics.d/tile.map"},
        {"/art/.hidden.png", "/art/.hidden.map"},
        {"/art/my tile é.jpg", "/art/my tile é.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(Map_File_Name_For(QString::fromUtf8(c.picture)), QString::fromUtf8(c.map));
    }
}

}  // namespace
