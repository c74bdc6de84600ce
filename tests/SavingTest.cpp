// Save ARGB at the edges of names, links and permissions, through the
// window's commands: the map is written where the user expects, and nothing
// the user owns is lost. POSIX's links and permission bits: Linux only.

#include "CommandsFixture.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const Bytes RedBlackMap = {0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00};

class SavingTest : public CommandsWindowTest {
protected:
    // A 2 x 1 picture, opaque red then black, loaded from path.
    void Load_Red_Black(const fs::path& path)
    {
        Write_Bytes(path, Png_Encoded(2, 1, 2, 8, {255, 0, 0, 0, 0, 0}));
        Load_Image(path);
        ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    }
    static std::vector<std::string> Names_In(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The temporary's name does not grow with the map's: names up to the file
// system's limit of 255 bytes save.
TEST_F(SavingTest, NamesUpToTheLimitSave)
{
    for (const int length : {236, 250, 255}) {
        SCOPED_TRACE(length);
        const std::string stem(std::size_t(length - 4), 'n');
        const fs::path pictures = folder / std::to_string(length);
        fs::create_directory(pictures);
        Load_Red_Black(pictures / (stem + ".png"));
        Save_Map();
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(Read_Bytes(pictures / (stem + ".map")), RedBlackMap);
        EXPECT_EQ(Names_In(pictures), (std::vector<std::string>{stem + ".map", stem + ".png"}));
    }
}

// A picture whose map would be the picture itself is never replaced by it.
TEST_F(SavingTest, MapThatWouldReplaceThePictureIsRefused)
{
    const struct {
        const char* name;
        const char* picture;
        const char* link;  // a link made at this name to the picture, or null
    } cases[] = {
        {"a picture named .map", "photo.map", nullptr},
        {"the map's name is a link to the picture", "linked.png", "linked.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Errors.clear();
        Load_Red_Black(Path(c.picture));
        if (c.link)
            fs::create_symlink(c.picture, folder / c.link);
        const Bytes before = Read_Bytes(folder / c.picture);
        const std::vector<std::string> names = folder.Names();
        dialogs.Errors.clear();
        Save_Map();
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        const fs::path map = c.link ? Path(c.link) : Path(c.picture);
        EXPECT_NE(dialogs.Errors[0].find(Shown_Path(map)), std::string::npos) << dialogs.Errors[0];
        EXPECT_NE(dialogs.Errors[0].find("the map would replace the picture"), std::string::npos)
            << dialogs.Errors[0];
        EXPECT_EQ(Read_Bytes(folder / c.picture), before);
        EXPECT_EQ(folder.Names(), names);
    }
}

// A map that is a symbolic link into another folder is updated through it.
TEST_F(SavingTest, MapThatIsALinkIsUpdatedThroughTheLink)
{
    fs::create_directories(folder / "pictures");
    fs::create_directories(folder / "maps");
    Write_Bytes(folder / "maps" / "real.map", {0x00, 0x00, 0x00, 0x00});
    fs::create_symlink("../maps/real.map", folder / "pictures" / "tile.map");
    Load_Red_Black(Path("pictures/tile.png"));
    Save_Map();
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_TRUE(fs::is_symlink(folder / "pictures" / "tile.map"));
    EXPECT_EQ(fs::read_symlink(folder / "pictures" / "tile.map"), fs::path("../maps/real.map"));
    EXPECT_EQ(Read_Bytes(folder / "maps" / "real.map"), RedBlackMap);
    EXPECT_EQ(Names_In(folder / "maps"), std::vector<std::string>{"real.map"});
    EXPECT_EQ(Names_In(folder / "pictures"), (std::vector<std::string>{"tile.map", "tile.png"}));
}

mode_t Mode_Of(const fs::path& path)
{
    struct stat status;
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// An earlier map keeps its permission bits; a new one gets the default.
TEST_F(SavingTest, EarlierMapKeepsItsPermissions)
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    Load_Red_Black(Path("new.png"));
    Save_Map();
    EXPECT_EQ(Mode_Of(folder / "new.map"), 0666 & ~mask);

    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0400)}) {
        SCOPED_TRACE(mode);
        Write_Bytes(folder / "kept.map", {0x00, 0x00, 0x00, 0x00});
        ASSERT_EQ(::chmod((folder / "kept.map").c_str(), mode), 0);
        Load_Red_Black(Path("kept.png"));
        Save_Map();
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(Read_Bytes(folder / "kept.map"), RedBlackMap);
        EXPECT_EQ(Mode_Of(folder / "kept.map"), mode);
        fs::remove(folder / "kept.map");
    }
}

}  // namespace
