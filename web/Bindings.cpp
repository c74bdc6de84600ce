// The page's side of Gridmosa in the browser: the window's commands run as
// the Qt and Win32 windows run them, with a view and dialogs that hand what
// happens to the page (which paints, picks files and downloads), and the
// converter's work on one file for the page's batches. The files the page
// chose are read where the browser keeps them; maps live in the module's
// memory file system only until they are handed to the page.

#include "ChoicesFromOptions.h"
#include "ColourCodecs.h"
#include "Errors.h"
#include "FileConversion.h"
#include "FormCommands.h"
#include "FormState.h"
#include "InputFile.h"
#include "KeyChoice.h"
#include "MapPath.h"
#include "FramesAndTiles.h"
#include "ViewKeys.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using emscripten::val;

namespace {

using Events = std::vector<std::pair<std::string, std::string>>;

// The module's file system (emscripten's) as the page's JavaScript sees it.
val File_System()
{
    return val::module_property("FS");
}

// A file the page chose, at folder/name while the mount lasts: read where the
// browser keeps it, a window at a time as the code reading it asks
// (PictureFiles.js), so that a picture costs no more memory than that window,
// and surplus data nothing. Throws Failure with the browser's reason when it
// cannot read the file at all.
class ChosenFile {
public:
    ChosenFile(const fs::path& folder, const fs::path& name, const val& file) : folder_(folder)
    {
        fs::create_directories(folder);
        const std::string reason =
            val::module_property("mountChosenFile")(folder.string(), name.generic_string(), file)
                .as<std::string>();
        if (!reason.empty())
            throw Failure(reason);
    }
    ~ChosenFile() { File_System().call<void>("unmount", folder_.string()); }
    ChosenFile(const ChosenFile&) = delete;
    ChosenFile& operator=(const ChosenFile&) = delete;

private:
    fs::path folder_;
};

// The file's bytes, taken out of the file system: the file is removed and the
// page gets the array the file system kept them in. A copy would cost a second
// map's worth of fresh memory, which is most of a large map's time.
val Take_File(const fs::path& path)
{
    const val node = File_System().call<val>("lookupPath", path.string())["node"];
    const val contents = node["contents"];
    const val size = node["usedBytes"];
    File_System().call<void>("unlink", path.string());
    if (contents.isNull() || contents.isUndefined())
        return val::global("Uint8Array").new_(0);
    // The array may be longer than the file, and its first writes may have
    // left it a view of another type: the page gets the file's bytes only.
    return val::global("Uint8Array").new_(contents["buffer"], contents["byteOffset"], size);
}

// What the page chose before the command ran stands in for the dialogs.
class PageDialogs final : public TDialogs {
public:
    explicit PageDialogs(Events& events) : events_(events) {}
    std::optional<fs::path> File;
    std::optional<std::uint32_t> Colour;

    bool Execute(TOpenDialog& dialog) override { return Take(dialog.FileName); }
    bool Execute(TSelectDirectoryDialog& dialog) override { return Take(dialog.FileName); }
    void ShowMessage(const std::string& text) override { events_.emplace_back("message", text); }
    void ShowError(const std::string& text) override { events_.emplace_back("error", text); }
    bool ChooseColour(std::uint32_t& colour) override
    {
        if (!Colour)
            return false;
        colour = *std::exchange(Colour, std::nullopt);
        return true;
    }

private:
    bool Take(fs::path& chosen)
    {
        if (!File)
            return false;
        chosen = *std::exchange(File, std::nullopt);
        return true;
    }
    Events& events_;
};

class PageView final : public FormView {
public:
    explicit PageView(Events& events) : events_(events) {}
    void Show_Caption(const std::string& caption) override
    {
        events_.emplace_back("caption", caption);
    }
    void Display_Changed(bool resized) override
    {
        events_.emplace_back("display", resized ? "resized" : "");
    }
    void Swatch_Changed() override { events_.emplace_back("swatch", ""); }
    // The display is painted by the page when the command returns: no pause.
    void Pause(int) override {}
    void Show_Status(const std::string& text) override { events_.emplace_back("status", text); }
    // Told to the page at once: the worker is busy until the load ends.
    void Show_Progress(int percent) override
    {
        val progress = val::object();
        progress.set("progress", percent);
        val::global("self").call<void>("postMessage", progress);
    }
    void Work_Done() override {}

private:
    Events& events_;
};

// The folder in which the page's files are put while they are worked on.
const fs::path Folder = "/work";

class Page {
public:
    Page() : dialogs_(events_), view_(events_), commands_(view_, dialogs_)
    {
        fs::create_directories(Folder);
        commands_.FormCreate(Folder);
    }

    // What happened since the last call: [kind, text] pairs.
    val Take_Events()
    {
        val list = val::array();
        for (const auto& [kind, text] : events_) {
            val event = val::array();
            event.call<void>("push", kind);
            event.call<void>("push", text);
            list.call<void>("push", event);
        }
        events_.clear();
        return list;
    }

    // Load Image and Load ARGB of a file the page picked (cancelled: empty name).
    void Load_Image(const std::string& name, const val& file)
    {
        Open(name, file, "load image", &FormCommands::ButtLoadClick);
    }
    void Load_Map(const std::string& name, const val& file)
    {
        Open(name, file, "read", &FormCommands::ButtLoadargbClick);
    }

    // Save ARGB: the map's name and bytes, or null when nothing was written.
    val Save()
    {
        // Every file the page hands over is removed once read: a map in the
        // folder now is the one this save wrote.
        commands_.Run(&FormCommands::ButtSaveargbClick);
        if (MapFileName.empty() || !fs::exists(MapFileName))
            return val::null();
        val saved = val::object();
        saved.set("name", MapFileName.filename().string());
        saved.set("bytes", Take_File(MapFileName));
        return saved;
    }

    // The pointer over the display, in its device pixels with their fraction.
    void Pointer(double x, double y) { commands_.View.Pointer_At(x, y); }
    // The view now shows the display from (x, y); the pointer left the display.
    void Scrolled(int x, int y) { commands_.View.View_Scrolled(x, y); }
    void Pointer_Left() { commands_.View.Pointer_Left(); }
    void Click(double x, double y)
    {
        commands_.View.Pointer_At(x, y);
        commands_.Run(&FormCommands::ImgPixClick);
    }
    // The view's keys, by name: [{name, control, action}], the action one of
    // ViewKeys' words ("FrameLeft", "Pick", "ZoomIn", ...).
    static val View_Keys()
    {
        val keys = val::array();
        for (const ViewKeyName& row : View_Key_Table()) {
            val key = val::object();
            key.set("name", std::string(row.Name));
            key.set("control", row.Control);
            key.set("action", std::string(View_Key_Word(row.Key)));
            keys.call<void>("push", key);
        }
        return keys;
    }
    // A key on the focused display: the keyboard's frame moved or its cell
    // picked; the frame's cell and square (device pixels), or null where the
    // key is not the frame's.
    val Frame_Key(const std::string& name, bool control)
    {
        const std::optional<ViewKey> key = View_Key(name, control);
        bool handled = false;
        if (key)
            commands_.Run([&] { handled = commands_.View.Frame_Key(*key); });
        return handled ? Frame() : val::null();
    }
    // The keyboard's frame: its cell and its square in device pixels.
    val Frame() const
    {
        const Viewport::Square square = commands_.View.Frame_Square();
        val frame = val::object();
        frame.set("x", commands_.View.Frame().X);
        frame.set("y", commands_.View.Frame().Y);
        frame.set("left", square.Left);
        frame.set("top", square.Top);
        frame.set("side", square.Side);
        return frame;
    }
    void Set_Transparent() { commands_.Run(&FormCommands::ButtSetTransparentClick); }
    void Undo_Set_Transparent() { commands_.Run(&FormCommands::Undo_Set_Transparent); }
    void Toggle_Show_Transparent() { commands_.Run(&FormCommands::Toggle_Show_Transparent); }
    // Load Image's choices beyond the form's; whether the fit size is one.
    bool Set_Load_Choices(bool fromPicture, bool fit, const std::string& size, bool dither)
    {
        return commands_.Set_Load_Choices(fromPicture, fit, size, dither);
    }
    // A colour typed or chosen in the page (#RRGGBB as 0xRRGGBB).
    void Choose_Colour(int rgb)
    {
        dialogs_.Colour = std::uint32_t((rgb >> 16) & 0xFF) | std::uint32_t(rgb & 0xFF00) |
                          std::uint32_t(rgb & 0xFF) << 16;
        commands_.Run(&FormCommands::Choose_Swatch_Colour);
    }

    // Whether the display shows a picture or a map (before the first, the form's empty image).
    bool Showing() const { return commands_.ShowingPictureOrMap; }
    int Width() const { return commands_.ImgPix.Width(); }
    int Height() const { return commands_.ImgPix.Height(); }
    // The swatch's colour as 0xRRGGBB.
    int Swatch() const
    {
        const std::uint32_t colour = commands_.ImgTransparent.Pixel(10, 10);
        return int(GetRvalue(colour)) << 16 | int(GetGvalue(colour)) << 8 | GetBvalue(colour);
    }
    // The display's length across and down at the zoom, in device pixels.
    int Zoomed_Width() const { return Zoomed_Length(Width(), commands_.View.DisplayZoom); }
    int Zoomed_Height() const { return Zoomed_Length(Height(), commands_.View.DisplayZoom); }

    // Zooms by steps (0: 1:1) about pointer, a point of the view whose
    // top-left shows the display's point scroll: {x, y}, the scroll that
    // keeps the picture's point under the pointer.
    val Zoom_About(int steps, int scrollX, int scrollY, int pointerX, int pointerY)
    {
        Viewport::Point kept{scrollX, scrollY};
        commands_.Run([&] {
            kept = commands_.View.Zoom_About(steps, {scrollX, scrollY}, {pointerX, pointerY});
        });
        return Scroll_Of(kept);
    }
    // The same for Ctrl and the wheel, or a pinch: units of which 120 make a
    // notch; null while the units add up to less than one.
    val Zoom_By_Wheel(double units, int scrollX, int scrollY, int pointerX, int pointerY)
    {
        const Zoom before = commands_.View.DisplayZoom;
        Viewport::Point kept{scrollX, scrollY};
        commands_.Run([&] {
            kept = commands_.View.Zoom_By_Wheel(units, {scrollX, scrollY}, {pointerX, pointerY});
        });
        return commands_.View.DisplayZoom == before ? val::null() : Scroll_Of(kept);
    }
    static val Scroll_Of(Viewport::Point point)
    {
        val scroll = val::object();
        scroll.set("x", point.X);
        scroll.set("y", point.Y);
        return scroll;
    }
    void Zoom_To_Fit(int viewWidth, int viewHeight)
    {
        commands_.Run([&] { commands_.View.Zoom_To_Fit(viewWidth, viewHeight); });
    }

    // The screen pixels [left, left + width) x [top, top + height) of the
    // display as the windows paint them (zoomed, the key made visible when it
    // is shown), as RGBA bytes for the page's canvas: only what is in view,
    // so that a large picture costs the page no more than a small one.
    val Render(int left, int top, int width, int height) const
    {
        std::vector<std::uint32_t> words(std::size_t(std::max(width, 0)) *
                                         std::size_t(std::max(height, 0)));
        if (!words.empty())
            commands_.View.Render(left, top, width, height, words.data(), width);
        // Each word becomes its RGBA bytes in place.
        auto* rgba = reinterpret_cast<std::uint8_t*>(words.data());
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint32_t word = words[i];
            rgba[i * 4] = std::uint8_t(word >> 16);
            rgba[i * 4 + 1] = std::uint8_t(word >> 8);
            rgba[i * 4 + 2] = std::uint8_t(word);
            rgba[i * 4 + 3] = 0xFF;
        }
        return val::global("Uint8Array")
            .new_(val(emscripten::typed_memory_view(words.size() * 4, rgba)));
    }

private:
    // The chosen file lies in the folder only while the command reads it;
    // maps are saved into the folder itself. A file the browser cannot read
    // is refused as the command would refuse it (action: its verb).
    void Open(const std::string& name, const val& file, const char* action,
              void (FormCommands::*command)())
    {
        if (name.empty()) {
            commands_.Run(command);
            return;
        }
        const fs::path chosenPath = Folder / fs::path(name).filename();
        std::optional<ChosenFile> chosen;
        try {
            chosen.emplace(Folder, chosenPath.filename(), file);
        } catch (const Failure& failure) {
            dialogs_.ShowError(FileError(action, chosenPath, failure.what()).what());
            return;
        }
        dialogs_.File = chosenPath;
        commands_.Run(command);
    }

    Events events_;
    PageDialogs dialogs_;
    PageView view_;
    FormCommands commands_;
};

// The CRC-32 of a file, which a zip stores with it: worked out here, in a
// buffer that the module reuses, so that the page's own thread never runs over
// a map byte by byte.
std::uint32_t Crc_Of_File(const fs::path& path)
{
    InputFile file;
    if (!file.Open(path, "map file"))
        throw Failure(file.Error());
    std::vector<unsigned char> chunk(std::size_t(1) << 20);
    uLong crc = crc32(0, nullptr, 0);
    for (std::ptrdiff_t read; (read = file.Read(chunk.data(), chunk.size())) != 0;) {
        if (read < 0)
            throw Failure(file.Error());
        crc = crc32(crc, chunk.data(), uInt(read));
    }
    return std::uint32_t(crc);
}

// A picture's path inside a folder the page was given, as the page names it
// ("photos/2024/a.png"): only its plain parts, so that nothing lands outside
// the batch's folder.
fs::path Relative_Path(const std::string& name)
{
    fs::path path;
    for (const fs::path& part : fs::path(name).relative_path())
        if (part != "." && part != ".." && !part.empty())
            path /= part;
    return path.empty() ? fs::path("unnamed") : path;
}

// The batch's fields as the converter's options: its own parser and its own
// messages check them.
std::vector<std::string> Batch_Arguments(const std::string& key, bool dither,
                                         const std::string& fit, bool nearest, bool frames,
                                         const std::string& tiles)
{
    std::vector<std::string> words;
    if (frames)
        words.push_back("--frames");
    if (!tiles.empty())
        words.push_back("--tiles=" + tiles);
    if (!key.empty())
        words.push_back("--key=" + key);
    if (dither)
        words.push_back("--dither");
    if (!fit.empty()) {
        words.push_back("--fit=" + fit);
        if (nearest)
            words.push_back("--fit-filter=nearest");
    }
    return words;
}

// What is wrong with the batch's fields, in the converter's words; empty when
// nothing is.
std::string Batch_Error(const std::string& key, bool dither, const std::string& fit, bool nearest,
                        bool frames, const std::string& tiles)
{
    std::string error;
    Choices_From_Arguments(Batch_Arguments(key, dither, fit, nearest, frames, tiles), error);
    return error;
}

// One picture of a batch, as gridmosa-convert converts it: {maps}, a {line,
// name, bytes, crc} for its map (or with frames or tiles for each of its
// maps), or {error} with the converter's reason. written: a Set of the names
// of the maps the batch has made so far, which this picture's maps may not
// replace, as in one run of the converter.
val Convert_Picture(const std::string& name, const val& file, const std::string& key, bool dither,
                    const std::string& fit, bool nearest, bool frames, const std::string& tiles,
                    const val& written)
{
    // The picture is read where it was chosen, and its maps written apart.
    const fs::path pictures = "/chosen", maps = "/batch";
    const fs::path relative = Relative_Path(name);
    const fs::path picture = pictures / relative;
    const fs::path map = Map_Path_For(maps / relative);
    val result = val::object();
    std::vector<fs::path> made;  // where the maps are written
    try {
        const ChosenFile chosen(pictures, relative, file);
        fs::create_directories(map.parent_path());
        std::string error;
        const std::optional<MapChoices> choices = Choices_From_Arguments(
            Batch_Arguments(key, dither, fit, nearest, frames, tiles), error);
        if (!choices)
            throw Failure(error);
        // A map, or with frames or tiles several: all are made before any is
        // kept, and none is kept if one cannot be.
        std::vector<StagedMap> staged = Stage_Maps(picture, map, *choices, PictureSet({picture}));
        for (const StagedMap& one : staged) {
            made.push_back(one.Map);
            const fs::path named = one.Map.lexically_relative(maps);
            if (written.call<bool>("has", named.generic_string()))
                throw Failure(Map_Written_Before(named));
        }
        val entries = val::array();
        for (StagedMap& one : staged) {
            if (!one.File && !Write_Staged_Map(one))
                throw Failure(one.File->Error());
            if (!one.File->Commit())
                throw Failure(one.File->Error());
            const fs::path at = one.Map;
            // The line with the names the user gave, as the converter prints
            // names given without a folder.
            one.Picture = relative;
            one.Map = at.lexically_relative(maps);
            val entry = val::object();
            entry.set("line", Finish_Map(one, false));
            entry.set("name", one.Map.generic_string());
            entry.set("crc", double(Crc_Of_File(at)));
            entry.set("bytes", Take_File(at));
            entries.call<void>("push", entry);
        }
        result.set("maps", entries);
    } catch (const std::exception& error) {
        result.set("error", relative.generic_string() + ": " + error.what());
    }
    std::error_code ignored;
    for (const fs::path& at : made)
        fs::remove(at, ignored);
    // The folders made for a map in a folder: removed while empty.
    for (fs::path made = map.parent_path(); made != maps && fs::is_empty(made, ignored);
         made = made.parent_path())
        fs::remove(made, ignored);
    return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(gridmosa)
{
    emscripten::class_<Page>("Page")
        .constructor<>()
        .function("takeEvents", &Page::Take_Events)
        .function("loadImage", &Page::Load_Image)
        .function("loadMap", &Page::Load_Map)
        .function("save", &Page::Save)
        .function("pointer", &Page::Pointer)
        .function("scrolled", &Page::Scrolled)
        .function("pointerLeft", &Page::Pointer_Left)
        .function("click", &Page::Click)
        .function("frameKey", &Page::Frame_Key)
        .function("frame", &Page::Frame)
        .class_function("viewKeys", &Page::View_Keys)
        .function("setTransparent", &Page::Set_Transparent)
        .function("undoSetTransparent", &Page::Undo_Set_Transparent)
        .function("toggleShowTransparent", &Page::Toggle_Show_Transparent)
        .function("setLoadChoices", &Page::Set_Load_Choices)
        .function("chooseColour", &Page::Choose_Colour)
        .function("showing", &Page::Showing)
        .function("width", &Page::Width)
        .function("height", &Page::Height)
        .function("swatch", &Page::Swatch)
        .function("zoomedWidth", &Page::Zoomed_Width)
        .function("zoomedHeight", &Page::Zoomed_Height)
        .function("zoomAbout", &Page::Zoom_About)
        .function("zoomByWheel", &Page::Zoom_By_Wheel)
        .function("zoomToFit", &Page::Zoom_To_Fit)
        .function("render", &Page::Render);
    emscripten::function("convertPicture", &Convert_Picture);
    emscripten::function("batchError", &Batch_Error);
    emscripten::constant("version", std::string(GRIDMOSA_FULL_VERSION));
}
