// Faults met through the window's commands: every bad input of Load Image and
// Load ARGB with its message and the state it leaves, saves whose map cannot
// be made, a disk that fills up, and unusual names. A small library loaded
// into the test makes one folder a full disk: Linux only.

#include "CommandsFixture.h"
#include "MapFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

Bytes Red_Png(int width, int height)
{
    Bytes rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {255, 0, 0});
    return Png_Encoded(width, height, 2, 8, rgb);
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// The names in a folder, hidden ones too, sorted.
std::vector<std::string> Names_In(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FaultTest : public CommandsWindowTest {
protected:
    // A good picture elsewhere; loading it shows the commands still work.
    void Expect_Still_Responsive()
    {
        const fs::path good = Path("responsive check.png");
        if (!fs::exists(good))
            Write_Bytes(good, Png_Encoded(3, 3, 2, 8, Bytes(27, 0)));
        dialogs.Errors.clear();
        dialogs.Messages.clear();
        Load_Image(good);
        EXPECT_TRUE(dialogs.Errors.empty());
        EXPECT_EQ(ImgWidth, 3);
        EXPECT_EQ(Caption(), Shown_Path(good));
    }

    // The state a refused map must leave: that of the 2 x 1 picture loaded first.
    void Expect_Picture_State(const fs::path& picture)
    {
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(PixArray[1][0], 0x0000);
        EXPECT_EQ(TranspColor, 0x07E0);
        EXPECT_EQ(commands.ImgPix.Width(), 2);
        EXPECT_EQ(commands.ImgPix.Height(), 1);
        EXPECT_EQ(Shown(0, 0), 0x000000F8u);
        EXPECT_EQ(Caption(), Shown_Path(picture));
    }
};

enum class Outcome { Loaded, Message, Error };

struct BadInput {
    const char* name;
    std::function<void(const fs::path& path)> make;  // null: the file does not exist
    bool isMap;
    Outcome outcome;
    const char* text;  // the message, or a part of the error besides the file's name
};

// Every bad input of the picture and map commands: the message and the state.
TEST_F(FaultTest, BadInputsGiveTheirMessageAndLeaveTheirState)
{
    const auto write = [](Bytes bytes) {
        return [bytes](const fs::path& p) { Write_Bytes(p, bytes); };
    };
    const Bytes png = Red_Png(40, 40);
    const BadInput cases[] = {
        {"empty.png", write({}), false, Outcome::Error, ""},
        {"truncated.png", write(Bytes(png.begin(), png.begin() + 60)), false, Outcome::Error, ""},
        {"unknown kind.png", write(Text("GIF? no, plain text")), false, Outcome::Error, ""},
        {"notes.txt", write(Text("plain text")), false, Outcome::Error, ""},
        {"png named.gif", write(Red_Png(2, 1)), false, Outcome::Loaded, ""},
        {"deleted.png", nullptr, false, Outcome::Error, ""},
        {"wide.png", write(Red_Png(5001, 1)), false, Outcome::Message,
         "Wrong Image size: 5001 x 1, larger than 5000 x 5000"},
        {"huge header.png", write(Png_Header_Only(20000, 20000)), false, Outcome::Message,
         "Wrong Image size: 20000 x 20000, larger than 5000 x 5000"},
        {"empty.map", write({}), true, Outcome::Error, "shorter than the 4-byte header"},
        {"three bytes.map", write({0x01, 0x00, 0x01}), true, Outcome::Error,
         "shorter than the 4-byte header"},
        {"truncated.map", write({0x02, 0x00, 0x02, 0x00, 0x00, 0x7c}), true, Outcome::Error,
         "needs 12"},
        {"6000 wide.map", write({0x70, 0x17, 0x0a, 0x00}), true, Outcome::Error,
         "exceeds 5000 x 5000"},
        {"folder.map", [](const fs::path& p) { fs::create_directory(p); }, true, Outcome::Error,
         "is a folder"},
        {"deleted.map", nullptr, true, Outcome::Error, "No such file"},
    };
    const fs::path picture = Path("earlier picture.bmp");
    Write_Bytes(picture, Bmp_Encoded(2, 1, {255, 0, 0, 0, 0, 0}));
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Path(c.name);
        if (c.make)
            c.make(path);
        Load_Image(picture);
        TranspColor = 0x07E0;
        commands.ImgTransparent.Fill(0x00FC00);
        dialogs.Messages.clear();
        dialogs.Errors.clear();

        if (c.isMap)
            Load_Map(path);
        else
            Load_Image(path);

        switch (c.outcome) {
        case Outcome::Loaded:
            EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
            EXPECT_TRUE(dialogs.Messages.empty());
            EXPECT_EQ(PixArray[1][0], 0xF800);
            break;
        case Outcome::Message:
            EXPECT_EQ(dialogs.Messages, Texts{c.text});
            EXPECT_TRUE(dialogs.Errors.empty());
            break;
        case Outcome::Error:
            ASSERT_EQ(dialogs.Errors.size(), 1u);
            EXPECT_TRUE(Has(dialogs.Errors[0], Shown_Path(path))) << dialogs.Errors[0];
            EXPECT_TRUE(Has(dialogs.Errors[0], c.text)) << dialogs.Errors[0];
            EXPECT_TRUE(dialogs.Messages.empty());
            break;
        }
        if (c.isMap) {
            EXPECT_EQ(MapFileName, path);
            Expect_Picture_State(picture);
            EXPECT_EQ(Swatch(), 0x00FC00u);
        } else {
            // A new picture always starts from a cleared image, key and swatch.
            EXPECT_EQ(ImageFileName, path);
            EXPECT_EQ(TranspColor, 0);
            EXPECT_EQ(Swatch(), 0u);
            if (c.outcome != Outcome::Loaded) {
                EXPECT_EQ(PixArray[0][0], 0);
                EXPECT_EQ(Shown(0, 0), 0u);
                EXPECT_EQ(Shown(1, 0), 0u);
                EXPECT_EQ(Caption(), c.outcome == Outcome::Message ? Shown_Path(path) : AppTitle);
            }
        }
    }
    Expect_Still_Responsive();
}

// Saves that cannot write their map: the error names the map, and nothing is
// left behind or changed.
TEST_F(FaultTest, SaveWhereTheMapCannotBeCreated)
{
    const struct {
        const char* name;
        std::function<void(const fs::path& folder)> spoil;  // after the picture is loaded
        const char* reason;
    } cases[] = {
        {"folder replaced by a file",
         [](const fs::path& f) {
             fs::remove_all(f);
             Write_Bytes(f, Text("a file where the folder was"));
         },
         "Not a directory"},
        {"folder removed", [](const fs::path& f) { fs::remove_all(f); }, "No such file"},
        {"map name taken by a folder",
         [](const fs::path& f) { fs::create_directory(f / "tile.map"); }, "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pictures = Path("pictures");
        fs::create_directories(pictures);
        Write_Bytes(pictures / "tile.png", Red_Png(2, 2));
        Load_Image(pictures / "tile.png");
        c.spoil(pictures);
        const std::vector<std::string> spoilt = folder.Names();
        dialogs.Errors.clear();

        Save_Map();
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_TRUE(Has(dialogs.Errors[0], Shown_Path(pictures / "tile.map"))) << dialogs.Errors[0];
        EXPECT_TRUE(Has(dialogs.Errors[0], c.reason)) << dialogs.Errors[0];
        EXPECT_EQ(folder.Names(), spoilt);
        if (fs::is_directory(pictures)) {
            EXPECT_EQ(Names_In(pictures), (std::vector<std::string>{"tile.map", "tile.png"}));
        }
        fs::remove_all(pictures);
        Expect_Still_Responsive();
    }
}

// A file system that fills up while the map is written: the earlier map stays
// byte for byte and no temporary is left. The test runs again as a child of
// itself, with a library loaded that makes one folder a 64 KB file system.
TEST_F(FaultTest, SaveOnAFullDiskKeepsTheEarlierMap)
{
    const char* smallDisk = std::getenv("NO_SPACE_FOLDER");
    if (!smallDisk) {
        const fs::path disk = Path("small disk");
        ASSERT_TRUE(fs::create_directories(disk));
        // The library only wraps writes: a sanitizer's runtime may come after it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> settings = {
            std::string("LD_PRELOAD=") + NO_SPACE_LEFT, "NO_SPACE_FOLDER=" + disk.string(),
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
        std::vector<char*> environment;
        for (char** variable = environ; *variable; ++variable)
            if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0 &&
                std::strncmp(*variable, "ASAN_OPTIONS=", 13) != 0)
                environment.push_back(*variable);
        for (std::string& setting : settings)
            environment.push_back(setting.data());
        environment.push_back(nullptr);
        const fs::path output = Path("child output.txt");
        std::string self = fs::read_symlink("/proc/self/exe").string(),
                    filter = "--gtest_filter=FaultTest.SaveOnAFullDiskKeepsTheEarlierMap";
        char* arguments[] = {self.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = 0;
        ASSERT_EQ(
            posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environment.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Bytes printed = Read_Bytes(output);
        const std::string text(printed.begin(), printed.end());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        EXPECT_TRUE(Has(text, "[  PASSED  ] 1 test")) << text;
        return;
    }
    const fs::path disk = smallDisk;
    const fs::path picture = disk / "tile.png";
    Write_Bytes(picture, Red_Png(10, 10));
    Load_Image(picture);
    Save_Map();
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    const Bytes earlier = Read_Bytes(disk / "tile.map");
    ASSERT_EQ(earlier.size(), 4u + 2 * 100);

    Bytes green;
    for (int i = 0; i < 200 * 200; ++i)
        green.insert(green.end(), {0, 255, 0});
    Write_Bytes(picture, Png_Encoded(200, 200, 2, 8, green));  // its map needs 80 KB
    Load_Image(picture);
    Save_Map();
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Has(dialogs.Errors[0], Shown_Path(disk / "tile.map"))) << dialogs.Errors[0];
    EXPECT_TRUE(Has(dialogs.Errors[0], "No space left on device")) << dialogs.Errors[0];
    EXPECT_EQ(Read_Bytes(disk / "tile.map"), earlier);
    EXPECT_EQ(Names_In(disk), (std::vector<std::string>{"tile.map", "tile.png"}));
    Expect_Still_Responsive();

    // A large map meets the full disk in one of its later blocks.
    try {
        Write_Map(disk / "tile.map", 1100, 1000);
        ADD_FAILURE() << "a 2 MB map was written on a 64 KB disk";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Reason(), "No space left on device");
    }
    EXPECT_EQ(Read_Bytes(disk / "tile.map"), earlier);
    EXPECT_EQ(Names_In(disk), (std::vector<std::string>{"tile.map", "tile.png"}));
}

// Folders and names with spaces, letters beyond ASCII and a leading dot.
TEST_F(FaultTest, UnusualNamesRoundTrip)
{
    const fs::path names[] = {
        Path("with spaces") / "my tile.png",
        folder.Path() / fs::path(u8"Ærøskøbing ñandú") / fs::path(u8"Bild für Öl.png"),
        Path(".hidden folder") / ".tile.png",
        folder.Path() / fs::path(u8"日本語") / fs::path(u8"絵.png"),
    };
    for (const fs::path& picture : names) {
        SCOPED_TRACE(picture.string());
        fs::create_directories(picture.parent_path());
        Write_Bytes(picture, Png_Encoded(2, 1, 2, 8, {255, 0, 0, 0, 0, 0}));
        dialogs.Errors.clear();
        Load_Image(picture);
        Save_Map();
        const fs::path map = fs::path(picture).replace_extension(".map");
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(Read_Bytes(map), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));
        Clear_Working_Image();
        Load_Map(map);
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(Caption(), Shown_Path(map));
    }
}

}  // namespace
