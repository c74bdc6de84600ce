// What the window gains around the form, with no window: the zoom and the
// cell a click picks at each zoom and scroll, the display painted zoomed or
// with the key made visible (the cells and the map never change with it),
// the status texts, a colour chosen in a dialog, files dropped, and a large
// picture's progress. The same tests run on Linux and, cross-built, under Wine.

#include "ColourCodecs.h"
#include "DisplayZoom.h"
#include "FormCommands.h"
#include "FormState.h"
#include "MapFile.h"
#include "PictureFixtures.h"
#include "RecordingView.h"
#include "ScriptedDialogs.h"
#include "ViewKeys.h"
#include "TempFolder.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(DisplayZoomTest, StepsFitAndPercents)
{
    Zoom zoom;
    std::vector<std::string> in, out;
    for (int i = 0; i < 10; ++i)
        in.push_back((zoom = Zoom_Step(zoom, 1)).Percent());
    zoom = {};
    for (int i = 0; i < 5; ++i)
        out.push_back((zoom = Zoom_Step(zoom, -1)).Percent());
    EXPECT_EQ(in, (std::vector<std::string>{"200 %", "300 %", "400 %", "600 %", "800 %", "1200 %",
                                            "1600 %", "2400 %", "3200 %", "3200 %"}));
    EXPECT_EQ(out, (std::vector<std::string>{"50 %", "25 %", "12.5 %", "6.25 %", "6.25 %"}));

    const struct {
        int width, height, viewWidth, viewHeight;
        Zoom expected;
    } fits[] = {
        {16, 16, 749, 470, {29, 1}},          // a sprite: as large as fits
        {740, 460, 749, 470, {1, 1}},         // the form's own display: 1:1
        {4224, 3168, 749, 470, {235, 1584}},  // a photo: 627 x 470, filling the height
        {5000, 5000, 787, 497, {497, 5000}},  // 497 x 497, not 312 x 312 at 6.25 %
        {5000, 5000, 100, 100, {1, 16}},      // never below 1/16
        {100, 10, 749, 470, {7, 1}},         // width-bound, whole pixels a cell, not only the steps
        {1000, 500, 1000, 499, {499, 500}},  // one row too many for 1:1
    };
    for (const auto& f : fits) {
        const Zoom fit = Zoom_To_Fit(f.width, f.height, f.viewWidth, f.viewHeight);
        EXPECT_EQ(fit, f.expected) << f.width << " x " << f.height;
        // The whole picture shows (where 1/16 can show it).
        if (!(fit == Zoom{1, 16})) {
            EXPECT_LE(Zoomed_Length(f.width, fit), f.viewWidth);
            EXPECT_LE(Zoomed_Length(f.height, fit), f.viewHeight);
        }
    }
    EXPECT_EQ((Zoom{497, 5000}).Percent(), "9.94 %");
    // From a fitted zoom, the steps go on from the offered zooms either side.
    EXPECT_EQ(Zoom_Step({497, 5000}, 1), (Zoom{1, 8}));
    EXPECT_EQ(Zoom_Step({497, 5000}, -1), (Zoom{1, 16}));
    EXPECT_EQ(Zoom_Step({7, 1}, 1), (Zoom{8, 1}));
    EXPECT_EQ(Zoom_Step({7, 1}, -1), (Zoom{6, 1}));
}

TEST(DisplayZoomTest, CellUnderEveryScreenPixelAndTheScrollThatKeepsIt)
{
    const struct {
        Zoom zoom;
        int at, cell, length;  // length: of 5 cells
    } cells[] = {
        {{1, 1}, 3, 3, 5},    {{4, 1}, 0, 0, 20},   {{4, 1}, 3, 0, 20},     {{4, 1}, 4, 1, 20},
        {{4, 1}, -1, -1, 20}, {{4, 1}, -4, -1, 20}, {{4, 1}, -5, -2, 20},   {{1, 2}, 1, 2, 3},
        {{1, 2}, 2, 4, 3},    {{1, 16}, 1, 16, 1},  {{32, 1}, 159, 4, 160}, {{2, 3}, 1, 1, 4},
        {{2, 3}, 2, 3, 4},    {{2, 3}, -1, -2, 4},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(Cell_At(c.at, c.zoom), c.cell) << c.zoom.Percent() << " at " << c.at;
        EXPECT_EQ(Zoomed_Length(5, c.zoom), c.length) << c.zoom.Percent();
    }
    // Zooming about the pointer keeps the cell under it: from each zoom to
    // each other, at several scrolls and pointers.
    for (Zoom from = {1, 16};; from = Zoom_Step(from, 1)) {
        for (Zoom to = {1, 16};; to = Zoom_Step(to, 1)) {
            for (const auto& [scroll, pointer] :
                 {std::pair{0, 0}, {0, 37}, {160, 5}, {1003, 250}}) {
                const int cell = Cell_At(scroll + pointer, from);
                const int kept = Scroll_Keeping(scroll, pointer, from, to);
                // Going down in zoom a cell may share a screen pixel with
                // others: the pixel under the pointer holds it.
                const int under = Cell_At(kept + pointer, to);
                const int span = std::max(to.Out, 1);
                EXPECT_TRUE(kept == 0 || (under <= cell && cell < under + span))
                    << from.Percent() << " -> " << to.Percent() << ", scroll " << scroll
                    << ", pointer " << pointer << ": cell " << cell << ", now " << under;
            }
            if (to == Zoom{32, 1})
                break;
        }
        if (from == Zoom{32, 1})
            break;
    }
}

// A 3 x 2 display: the key's cells show a checkerboard, the others their
// colour; each cell a 4 x 4 square at 400 %, every other cell at 50 %.
TEST(DisplayZoomTest, RenderedSquaresSamplesAndCheckerboard)
{
    PixelBuffer display;
    display.Resize(3, 2);
    const std::uint32_t red = 0xF80000, key = 0x0000F8, white = 0xF8FCF8;
    const std::uint32_t cells[2][3] = {{red, key, white}, {key, red, key}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            display.Row(y)[x] = cells[y][x];
    const std::vector<std::uint32_t> before(display.Row(0), display.Row(0) + 6);

    std::vector<std::uint32_t> out(12 * 8, 0x12345678);
    Render_Display(display, {4, 1}, std::nullopt, 0, 0, 12, 8, out.data(), 12);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(out[std::size_t(y * 12 + x)], 0xFF000000u | cells[y / 4][x / 4])
                << x << ", " << y;

    // The key made visible, painted from screen pixel (8, 0): the
    // checkerboard's 8-pixel squares are fixed to the screen.
    std::vector<std::uint32_t> part(8 * 8);
    Render_Display(display, {4, 1}, ShownKey{xrgb32_to_rgb565(key)}, 0, 0, 8, 8, part.data(), 8);
    EXPECT_EQ(part[0], 0xFF000000u | red);
    EXPECT_EQ(part[4], 0xFFCCCCCCu);          // cell (1, 0): key, in the light square
    EXPECT_EQ(part[4 * 8 + 0], 0xFFCCCCCCu);  // cell (0, 1)
    EXPECT_EQ(part[4 * 8 + 4], 0xFF000000u | red);
    std::vector<std::uint32_t> dark(4);
    Render_Display(display, {4, 1}, ShownKey{xrgb32_to_rgb565(key)}, 8, 4, 4, 1, dark.data(), 4);
    EXPECT_EQ(dark, std::vector<std::uint32_t>(4, 0xFF999999u));  // cell (2, 1), the dark square

    // 50 %: cells (0, 0) and (2, 0); beyond the cells, black.
    std::vector<std::uint32_t> half(3);
    Render_Display(display, {1, 2}, std::nullopt, 0, 0, 3, 1, half.data(), 3);
    EXPECT_EQ(half,
              (std::vector<std::uint32_t>{0xFF000000u | red, 0xFF000000u | white, 0xFF000000u}));

    EXPECT_EQ(std::vector<std::uint32_t>(display.Row(0), display.Row(0) + 6), before);
}

class ViewCommandsTest : public testing::Test {
protected:
    ViewCommandsTest()
    {
        ImageFileName.clear();
        MapFileName.clear();
        commands.FormCreate(folder.Path());
    }
    void Write(const std::string& name, const Bytes& bytes) { Write_Bytes(folder / name, bytes); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    RecordingView view;
    FormCommands commands{view, dialogs};
};

// 3 x 2: red, black, blue over black, white, black.
const Bytes Sprite = Png_File(3, 2, 8, 2, {0, 255, 0, 0, 0,   0,   0,   0, 0, 255,  //
                                           0, 0,   0, 0, 255, 255, 255, 0, 0, 0});

TEST_F(ViewCommandsTest, StatusTellsTheCellThePictureAndWhatWasSaved)
{
    EXPECT_EQ(view.Status, "");  // nothing shown yet
    Write("sprite.png", Sprite);
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    EXPECT_EQ(view.Status, "3 x 2, 3 transparent, zoom 100 %");

    commands.Run([&] { commands.View.Zoom_By(2); });  // 300 %
    commands.View.Pointer_At(3, 2);                   // cell (1, 0): black, the key
    EXPECT_EQ(view.Status, "(1, 0)  RGB565 0x0000  shown #000000  map 0x0000 transparent    "
                           "3 x 2, 3 transparent, zoom 300 %");
    commands.View.Pointer_At(2, 2);  // cell (0, 0): red
    EXPECT_EQ(view.Status, "(0, 0)  RGB565 0xF800  shown #F80000  map 0xFC00    "
                           "3 x 2, 3 transparent, zoom 300 %");
    commands.Run(&FormCommands::ImgPixClick);
    commands.Run(&FormCommands::ButtSetTransparentClick);
    EXPECT_EQ(commands.TransparentCells, 1u);
    commands.View.Pointer_At(9, 0);  // beyond the picture
    EXPECT_EQ(view.Status, "3 x 2, 1 transparent, zoom 300 %");

    commands.Run(&FormCommands::ButtSaveargbClick);
    // What was done comes first, where a narrow status bar still shows it,
    // until the pointer moves over the picture again.
    EXPECT_EQ(view.Status,
              "Saved sprite.map: 3 x 2, 1 transparent pixel    3 x 2, 1 transparent, zoom 300 %");
    commands.View.Pointer_At(12, 0);  // still beyond the picture
    EXPECT_EQ(view.Status,
              "Saved sprite.map: 3 x 2, 1 transparent pixel    3 x 2, 1 transparent, zoom 300 %");
    commands.View.Pointer_At(2, 2);
    EXPECT_EQ(view.Status, "(0, 0)  RGB565 0xF800  shown #F80000  map 0x7C00 transparent    "
                           "3 x 2, 1 transparent, zoom 300 %    Saved sprite.map: 3 x 2, 1 "
                           "transparent pixel");
    // Off the display: no cell named.
    commands.View.Pointer_Left();
    EXPECT_EQ(view.Status,
              "3 x 2, 1 transparent, zoom 300 %    Saved sprite.map: 3 x 2, 1 transparent pixel");
    // The count is the map's own.
    const MapContent map = Read_Map_Content(folder / "sprite.map");
    std::size_t transparent = 0;
    for (std::size_t i = 0; i < map.Count(); ++i)
        transparent += argb1555_is_transparent(map.Pixel(i));
    EXPECT_EQ(transparent, 1u);

    // A map dropped (its ending in capitals): read as Load ARGB reads it,
    // its key its last transparent pixel's.
    fs::copy_file(folder / "sprite.map", folder / "COPY.MAP");
    commands.Run(&FormCommands::Reinit);
    EXPECT_EQ(view.Status, "");
    commands.Run([&] { commands.Open_File_Given(folder / "COPY.MAP"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    EXPECT_EQ(TranspColor, 0xF800);
    // A map read opens at 1:1, as a new picture does.
    EXPECT_EQ(view.Status,
              "Read COPY.MAP: 3 x 2, 1 transparent pixel    3 x 2, 1 transparent, zoom 100 %");
}

// Ctrl and the wheel: a notch (120 units) a step; a pinch's fractions of a
// notch add up, either way, until they make one; a whole notch is a step.
TEST_F(ViewCommandsTest, WheelUnitsAddUpToNotches)
{
    Write("sprite.png", Sprite);
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    const struct {
        double units;
        const char* zoom;
    } turns[] = {
        {120, "200 %"}, {-120, "100 %"}, {30, "100 %"},   {30, "100 %"},
        {30, "100 %"},  {30, "200 %"},   {60, "200 %"},   {-90, "200 %"},
        {-90, "100 %"}, {240, "300 %"},  {-9.5, "300 %"},  // a 1.1 x pinch
    };
    for (const auto& turn : turns) {
        commands.View.Zoom_By_Wheel(turn.units, {0, 0}, {0, 0});
        EXPECT_EQ(commands.View.DisplayZoom.Percent(), turn.zoom) << turn.units;
    }
}

// The keys every window and the page answer, by name.
TEST(ViewKeysTest, OneTableForEveryWindow)
{
    const struct {
        const char* name;
        bool control;
        std::optional<ViewKey> key;
    } rows[] = {
        {"ArrowLeft", false, ViewKey::FrameLeft},
        {"ArrowDown", false, ViewKey::FrameDown},
        {"Enter", false, ViewKey::Pick},
        {" ", false, ViewKey::Pick},
        {"+", true, ViewKey::ZoomIn},
        {"=", true, ViewKey::ZoomIn},
        {"-", true, ViewKey::ZoomOut},
        {"0", true, ViewKey::ZoomActual},
        {"9", true, ViewKey::ZoomFit},
        {"z", true, ViewKey::Undo},
        {"z", false, std::nullopt},
        {"+", false, std::nullopt},
        {"ArrowLeft", true, std::nullopt},
        {"Tab", false, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(View_Key(row.name, row.control), row.key) << row.name << " " << row.control;
}

// Ctrl+Z takes back the last Set Transparent, one step: the key before it,
// in the swatch and in the count; a new picture leaves nothing to undo.
TEST_F(ViewCommandsTest, SetTransparentIsUndoneOneStep)
{
    Write("sprite.png", Sprite);  // red, black, blue over black, white, black
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    const auto pick_and_set = [&](int x, int y) {
        commands.View.Pointer_At(x + 0.5, y + 0.5);
        commands.Run(&FormCommands::ImgPixClick);
        commands.Run(&FormCommands::ButtSetTransparentClick);
    };
    pick_and_set(0, 0);  // red
    pick_and_set(2, 0);  // blue
    ASSERT_EQ(TranspColor, 0x001F);
    commands.Run(&FormCommands::Undo_Set_Transparent);
    EXPECT_EQ(TranspColor, 0xF800);
    EXPECT_EQ(commands.ImgTransparent.Pixel(10, 10), expand_rgb565(0xF800));
    EXPECT_EQ(commands.TransparentCells, 1u);
    EXPECT_NE(view.Status.find("3 x 2, 1 transparent"), std::string::npos) << view.Status;
    commands.Run(&FormCommands::Undo_Set_Transparent);  // one step only
    EXPECT_EQ(TranspColor, 0xF800);
    // A new picture: its key is its own, and nothing to undo.
    pick_and_set(1, 1);  // white
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    commands.Run(&FormCommands::Undo_Set_Transparent);
    EXPECT_EQ(TranspColor, 0x0000);
}

// The keyboard's frame: it starts at the top-left cell, follows a click,
// moves by the arrow keys within the picture (zoomed out, a cell shown at a
// time), names its cell in the status bar, and Enter picks it as a click does.
TEST_F(ViewCommandsTest, KeyboardFrameFollowsClicksMovesAndPicks)
{
    EXPECT_FALSE(commands.View.Frame_Key(ViewKey::FrameRight));  // no picture yet
    Write("sprite.png", Sprite);
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    using Cell = Viewport::Cell;
    EXPECT_EQ(commands.View.Frame(), (Cell{0, 0}));

    commands.View.Pointer_At(2, 1);
    commands.Run(&FormCommands::ImgPixClick);
    EXPECT_EQ(commands.View.Frame(), (Cell{2, 1}));
    const struct {
        ViewKey key;
        Cell frame;
    } moves[] = {
        {ViewKey::FrameLeft, {1, 1}},  {ViewKey::FrameUp, {1, 0}},    {ViewKey::FrameUp, {1, 0}},
        {ViewKey::FrameRight, {2, 0}}, {ViewKey::FrameRight, {2, 0}}, {ViewKey::FrameDown, {2, 1}},
    };
    for (const auto& move : moves) {
        EXPECT_TRUE(commands.View.Frame_Key(move.key));
        EXPECT_EQ(commands.View.Frame(), move.frame);
    }
    EXPECT_EQ(view.Status.rfind("(2, 1)  RGB565 0x0000", 0), 0u) << view.Status;
    commands.View.Frame_Key(ViewKey::FrameUp);  // (2, 0): blue
    EXPECT_TRUE(commands.View.Frame_Key(ViewKey::Pick));
    EXPECT_EQ(commands.ImgTransparent.Pixel(10, 10), expand_rgb565(0x001F));
    EXPECT_FALSE(commands.View.Frame_Key(ViewKey::ZoomIn));  // the window's

    // At 50 % a device pixel shows every other cell: a step of two.
    commands.Run([&] { commands.View.Zoom_By(-1); });
    commands.View.Frame_Key(ViewKey::FrameLeft);
    EXPECT_EQ(commands.View.Frame(), (Cell{0, 0}));
}

// The frame, while shown, is drawn round its cell's square: white, then
// black, the cell itself untouched; hidden, nothing is drawn.
TEST_F(ViewCommandsTest, KeyboardFrameIsDrawnRoundItsCellWhileShown)
{
    Write("sprite.png", Sprite);
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    commands.Run([&] { commands.View.Zoom_By(3); });  // 400 %: 12 x 8
    commands.View.Frame_Key(ViewKey::FrameRight);     // cell (1, 0): device pixels 4 to 7
    std::vector<std::uint32_t> plain(12 * 8), framed(12 * 8);
    commands.View.Render(0, 0, 12, 8, plain.data(), 12);
    commands.View.Show_Frame(true);
    commands.View.Render(0, 0, 12, 8, framed.data(), 12);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool white = ((x == 3 || x == 8) && y <= 4) || (y == 4 && x >= 3 && x <= 8);
            const bool black = ((x == 2 || x == 9) && y <= 5) || (y == 5 && x >= 2 && x <= 9);
            const std::uint32_t want = white   ? 0xFFFFFFFFu
                                       : black ? 0xFF000000u
                                               : plain[std::size_t(y * 12 + x)];
            ASSERT_EQ(framed[std::size_t(y * 12 + x)], want) << x << ", " << y;
        }
    commands.View.Show_Frame(false);
    commands.View.Render(0, 0, 12, 8, framed.data(), 12);
    EXPECT_EQ(framed, plain);
}

TEST_F(ViewCommandsTest, ShowingTheKeyChangesNeitherCellsNorDisplayNorMap)
{
    Write("sprite.png", Sprite);
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    const std::vector<std::uint32_t> display(commands.ImgPix.Row(0), commands.ImgPix.Row(0) + 6);
    commands.Run(&FormCommands::Toggle_Show_Transparent);
    ASSERT_TRUE(commands.Shown_Key());
    ASSERT_EQ(commands.Shown_Key()->Cell, 0);
    std::vector<std::uint32_t> shown(3 * 2);
    commands.View.Render(0, 0, 3, 2, shown.data(), 3);
    EXPECT_EQ(shown[0], 0xFFF80000u);
    EXPECT_EQ(shown[1], 0xFFCCCCCCu);  // black: the key
    EXPECT_EQ(std::vector<std::uint32_t>(commands.ImgPix.Row(0), commands.ImgPix.Row(0) + 6),
              display);
    EXPECT_EQ(PixArray[1][0], 0);
    commands.Run(&FormCommands::ButtSaveargbClick);
    EXPECT_EQ(Read_Bytes(folder / "sprite.map"), (Bytes{3, 0, 2, 0, 0x00, 0xFC, 0x00, 0x00, 0x1F,
                                                        0x80, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
    // Off again: the colours as they are.
    commands.Run(&FormCommands::Toggle_Show_Transparent);
    commands.View.Render(0, 0, 3, 2, shown.data(), 3);
    EXPECT_EQ(shown[1], 0xFF000000u);
}

TEST_F(ViewCommandsTest, ColourChosenInTheDialogIsReducedAsAPickedOne)
{
    dialogs.Colours = {0x00274813u, std::nullopt};  // red 0x13, green 0x48, blue 0x27
    commands.Run(&FormCommands::Choose_Swatch_Colour);
    EXPECT_EQ(dialogs.ColoursOffered, std::vector<std::uint32_t>{0});  // the black swatch
    const std::uint16_t cell = pack_rgb565(0x13, 0x48, 0x27);
    EXPECT_EQ(commands.ImgTransparent.Pixel(10, 10), expand_rgb565(cell));
    commands.Run(&FormCommands::ButtSetTransparentClick);
    EXPECT_EQ(TranspColor, cell);
    // Cancelled: the swatch keeps its colour.
    commands.Run(&FormCommands::Choose_Swatch_Colour);
    EXPECT_EQ(commands.ImgTransparent.Pixel(10, 10), expand_rgb565(cell));
}

TEST_F(ViewCommandsTest, DroppedFilesRunLoadImageAndLoadArgb)
{
    Write("sprite.png", Sprite);
    Write("tile.map", {2, 0, 1, 0, 0x1F, 0x00, 0x00, 0xFC});  // blue transparent, red
    commands.Run([&] { commands.Open_File_Given(folder / "tile.map"); });
    EXPECT_EQ(commands.ImgPix.Width(), 2);
    EXPECT_EQ(TranspColor, 0x001F);
    EXPECT_TRUE(dialogs.Opened.empty());  // no dialog
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    EXPECT_EQ(commands.ImgPix.Width(), 3);
    EXPECT_EQ(TranspColor, 0);
    EXPECT_TRUE(PictureLoaded);
    // A file that is neither: refused with the reader's message, which names
    // it, before anything changes.
    Write("notes.txt", {'h', 'i'});
    commands.Run([&] { commands.Open_File_Given(folder / "notes.txt"); });
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_NE(dialogs.Errors[0].find("notes.txt"), std::string::npos) << dialogs.Errors[0];
    EXPECT_NE(dialogs.Errors[0].find("it is not a BMP, JPEG, PNG or GIF picture"),
              std::string::npos)
        << dialogs.Errors[0];
    EXPECT_TRUE(PictureLoaded);
    EXPECT_EQ(commands.ImgPix.Width(), 3);
    EXPECT_EQ(PixArray[0][0], 0xF800);
    EXPECT_EQ(commands.ImgPix.Pixel(0, 0), expand_rgb565(0xF800));
    // Too large: the form's message, and nothing changes either.
    Write("wide.bmp", Bmp_File(Bmp_Info(5001, 1, 24), {}, Bytes(5001 * 3 + 1, 0)));
    commands.Run([&] { commands.Open_File_Given(folder / "wide.bmp"); });
    EXPECT_EQ(dialogs.Messages,
              std::vector<std::string>{"Wrong Image size: 5001 x 1, larger than 5000 x 5000"});
    EXPECT_EQ(commands.ImgPix.Width(), 3);
    EXPECT_EQ(PixArray[0][0], 0xF800);
}

// A map may hold cells of its key's colour opaque (written with another key,
// or by another tool): the status says how many the map holds transparent
// and how many cells the key now makes transparent.
TEST_F(ViewCommandsTest, AMapWithItsKeysColourAlsoOpaqueReadsWithBothCounts)
{
    // Red transparent, red opaque, blue opaque.
    Write("two.map", {3, 0, 1, 0, 0x00, 0x7C, 0x00, 0xFC, 0x1F, 0x80});
    commands.Run([&] { commands.Open_File_Given(folder / "two.map"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    EXPECT_EQ(TranspColor, 0xF800);
    EXPECT_EQ(view.Status,
              "Read two.map: 3 x 1, 1 transparent in the map, 2 of its key's colour    "
              "3 x 1, 2 transparent, zoom 100 %");
}

// The pick and the status follow the cell under the pointer when the view
// scrolls or zooms and the pointer does not move.
TEST_F(ViewCommandsTest, AScrollOrAZoomWithoutMotionPicksTheCellNowUnderThePointer)
{
    // 40 x 40: red from the column, green from the row.
    Bytes rows;
    for (int y = 0; y < 40; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 40; ++x)
            rows.insert(rows.end(), {std::uint8_t(x * 6), std::uint8_t(y * 6), 0});
    }
    Write("grid.png", Png_File(40, 40, 8, 2, rows));
    commands.Run([&] { commands.Open_File_Given(folder / "grid.png"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    auto picked = [] { return std::make_pair(int(MouseX), int(MouseY)); };
    commands.View.DisplayZoom = Zoom{32, 1};
    commands.View.View_Scrolled(0, 0);
    commands.View.Pointer_At(18 * 32 + 5, 15 * 32 + 5);
    EXPECT_EQ(picked(), std::make_pair(18, 15));
    // Two wheel notches down, the pointer still: the view shows 64 pixels further.
    commands.View.View_Scrolled(0, 64);
    EXPECT_EQ(picked(), std::make_pair(18, 17));
    EXPECT_EQ(view.Status.rfind("(18, 17)", 0), 0u) << view.Status;
    commands.Run(&FormCommands::ImgPixClick);
    commands.Run(&FormCommands::ButtSetTransparentClick);
    EXPECT_EQ(TranspColor, pack_rgb565(18 * 6, 17 * 6, 0));
    // Ctrl+Minus, the pointer still (24 x): at once the cell the new zoom
    // puts under it, then the one under it once the view has scrolled.
    commands.Run([&] { commands.View.Zoom_By(-1); });
    ASSERT_EQ(commands.View.DisplayZoom, (Zoom{24, 1}));
    EXPECT_EQ(picked(), std::make_pair((18 * 32 + 5) / 24, (15 * 32 + 5 + 64) / 24));
    commands.View.View_Scrolled(0, 0);
    EXPECT_EQ(picked(), std::make_pair((18 * 32 + 5) / 24, (15 * 32 + 5) / 24));
    EXPECT_EQ(view.Status.rfind("(24, 20)", 0), 0u) << view.Status;
}

// The pointer arrives in device pixels with the fraction the platform gives
// (a logical position times the screen's ratio): the cell picked is the one
// the display draws at the device pixel that holds the point, at every ratio,
// zoom and scroll.
TEST_F(ViewCommandsTest, PointerInDevicePixelsWithTheirFractionPicksTheCellDrawnThere)
{
    // 32 x 32, every cell its own colour (in RGB565 too).
    Bytes rows;
    for (int y = 0; y < 32; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 32; ++x)
            rows.insert(rows.end(), {std::uint8_t(x * 8), std::uint8_t(y * 8), 0});
    }
    Write("grid.png", Png_File(32, 32, 8, 2, rows));
    commands.Run([&] { commands.Open_File_Given(folder / "grid.png"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    const auto shown_cell = [](std::uint32_t colour) {
        return std::make_pair(int((colour >> 16) & 0xFF) / 8, int((colour >> 8) & 0xFF) / 8);
    };
    const Zoom zooms[] = {{1, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 3}};
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
        for (const Zoom zoom : zooms)
            for (const int scroll : {0, 7}) {
                commands.View.DisplayZoom = zoom;
                commands.View.View_Scrolled(scroll, scroll);
                // Logical positions a user's pointer may have, fractions
                // included, over the cells.
                const int length = Zoomed_Length(32, zoom);
                for (double logical = 0; logical * ratio + scroll < length; logical += 0.37) {
                    const double device = logical * ratio + scroll;
                    commands.View.Pointer_At(device, device);
                    const int pixel = int(std::floor(device + 1e-6));
                    std::uint32_t drawn = 0;
                    commands.View.Render(pixel, pixel, 1, 1, &drawn, 1);
                    ASSERT_EQ(std::make_pair(int(MouseX), int(MouseY)), shown_cell(drawn))
                        << "ratio " << ratio << ", zoom " << zoom.Percent() << ", scroll " << scroll
                        << ", at " << device;
                }
            }

    // The rows where a ratio's rounding puts a device pixel's edge a hair
    // short: 4/7 of a logical pixel at 1.75 is device pixel 1.
    commands.View.DisplayZoom = Zoom{};
    commands.View.View_Scrolled(0, 0);
    const struct {
        double logical, ratio;
        int cell;
    } edges[] = {{0.8, 1.25, 1}, {4.0 / 7, 1.75, 1}, {2.0 / 3, 1.5, 1}, {1.0 / 3, 3.0, 1},
                 {0.99, 1.0, 0}, {6.0 / 7, 1.75, 1}, {0.5, 1.75, 0}};
    for (const auto& edge : edges) {
        commands.View.Pointer_At(edge.logical * edge.ratio, 0.5);
        EXPECT_EQ(MouseX, edge.cell) << edge.logical << " at " << edge.ratio;
    }
    // Before the display's edge by a fraction: no cell, none named.
    commands.View.Pointer_At(-0.25, 3.5);
    EXPECT_EQ(view.Status.rfind("32 x 32", 0), 0u) << view.Status;
    commands.View.Pointer_At(0.25, 3.5);
    EXPECT_EQ(view.Status.rfind("(0, 3)", 0), 0u) << view.Status;
}

TEST_F(ViewCommandsTest, LargePictureShowsItsProgressAndTakesNoCommandMeanwhile)
{
    // 2100 x 2000 pixels, over the size that shows progress.
    constexpr int Width = 2100, Height = 2000;
    Bytes pixels(std::size_t(Width) * 3 * Height, 0x40);
    Write("large.bmp", Bmp_File(Bmp_Info(Width, Height, 24), {}, pixels));
    bool triedDuring = false;
    view.DuringProgress = [&] {
        if (triedDuring)
            return;
        triedDuring = true;
        commands.Run(&FormCommands::ButtLoadClick);  // no dialog opens
        commands.Run([&] { commands.View.Zoom_By(1); });
    };
    commands.Run([&] { commands.Open_File_Given(folder / "large.bmp"); });
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    EXPECT_TRUE(triedDuring);
    EXPECT_TRUE(dialogs.Opened.empty());
    EXPECT_EQ(commands.View.DisplayZoom, Zoom{});
    ASSERT_GE(view.Progress.size(), 3u);
    EXPECT_EQ(view.Progress.back(), -1);
    EXPECT_TRUE(std::is_sorted(view.Progress.begin(), view.Progress.end() - 1));
    EXPECT_GT(view.Progress[view.Progress.size() - 2], 90);
    EXPECT_FALSE(commands.Busy());
    EXPECT_EQ(commands.ImgPix.Width(), Width);
    // A small picture shows none; a refused one still ends the work.
    view.Progress.clear();
    Write("sprite.png", Sprite);
    commands.Run([&] { commands.Open_File_Given(folder / "sprite.png"); });
    EXPECT_TRUE(view.Progress.empty());
    Bytes cut = Bmp_File(Bmp_Info(Width, Height, 24), {}, pixels);
    cut.resize(cut.size() / 2);
    Write("cut.bmp", cut);
    commands.Run([&] { commands.Open_File_Given(folder / "cut.bmp"); });
    EXPECT_EQ(dialogs.Errors.size(), 1u);
    ASSERT_FALSE(view.Progress.empty());
    EXPECT_EQ(view.Progress.back(), -1);
    EXPECT_FALSE(commands.Busy());
}

}  // namespace
