// Starts the real program on an X server (Qt's xcb platform), finds its window by
// its title, checks a screenshot of it for the black display and the black swatch
// at their places, then closes the window as a window manager would and expects
// the program to end cleanly. Given a picture, it starts the program with it,
// as a file manager's "Open with" does, and expects the window to show it.
//
//   window_smoke <gridmosa executable> <screenshot.png> [<red picture to write>]
//   window_smoke <gridmosa executable> --on-screen
//       (the window, at whatever scaling QT_SCALE_FACTOR sets, lies whole on
//       the screen with the frame of a window manager started beside it)
//   (DISPLAY must be set)

#include <QImage>

#include <xcb/xcb.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* Title =
    "Gridmosa : Image to STM32F7 Discovery MMBasic Map file converter version 2.0";

int failures = 0;

void Expect(bool holds, const std::string& what)
{
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what.c_str());
    if (!holds)
        ++failures;
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string Window_Name(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, 1024), nullptr);
    std::string name;
    if (reply)
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

// A mapped top-level window whose title is title, or 0: a child of the root
// window, or of the frame a window manager put round it.
xcb_window_t Find_Window(xcb_connection_t* x, xcb_window_t root, const std::string& title,
                         int depth = 0)
{
    const xcb_atom_t netName = Atom(x, "_NET_WM_NAME"), utf8 = Atom(x, "UTF8_STRING");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
    if (!tree)
        return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable && (Window_Name(x, children[i], netName, utf8) == title ||
                         Window_Name(x, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title))
            found = children[i];
        else if (viewable && depth < 2)
            found = Find_Window(x, children[i], title, depth + 1);
    }
    std::free(tree);
    return found;
}

QImage Screenshot(xcb_connection_t* x, xcb_window_t window, int width, int height)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (!reply || reply->depth != 24) {
        std::free(reply);
        return QImage();
    }
    // 24-bit depth comes as 32-bit words 0x00RRGGBB, as RGB32.
    const QImage image(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32);
    QImage copy = image.copy();
    std::free(reply);
    return copy;
}

bool Is_Black(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

// The smallest rectangle holding every black pixel of region.
QRect Black_Box(const QImage& image, const QRect& region)
{
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (Is_Black(image, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool All_Black(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!Is_Black(image, x, y))
                return false;
    return !area.isEmpty();
}

// Within the few pixels that a frame's line may add.
bool Near(const QPoint& at, const QPoint& expected)
{
    return std::abs(at.x() - expected.x()) <= 2 && std::abs(at.y() - expected.y()) <= 2;
}

// What a wait lasts at most: only a hang comes near it.
constexpr std::chrono::seconds HangLimit{120};
// The window's client area: the form, the choices below its display and the status bar.
constexpr int ClientWidth = 799, ClientHeight = 612;

std::chrono::steady_clock::time_point Hang_Deadline()
{
    return std::chrono::steady_clock::now() + HangLimit;
}

bool Before(std::chrono::steady_clock::time_point end)
{
    return std::chrono::steady_clock::now() < end;
}

// Whether a window manager runs: it names its check window on the root
// window (_NET_SUPPORTING_WM_CHECK) once it manages the screen.
bool Window_Manager_Runs(xcb_connection_t* x, xcb_window_t root)
{
    xcb_get_property_reply_t* check = xcb_get_property_reply(
        x, xcb_get_property(x, 0, root, Atom(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool runs = check && xcb_get_property_value_length(check) == 4;
    std::free(check);
    return runs;
}

bool Wait_For_Exit(pid_t child, int& status, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(child, &status, WNOHANG) == child)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Each line at once: a run stopped from outside still shows how far it got.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <gridmosa> <screenshot.png> [<red picture>]\n", argv[0]);
        return 2;
    }
    const bool onScreen = std::strcmp(argv[2], "--on-screen") == 0;
    const char* picture = argc == 4 && !onScreen ? argv[3] : nullptr;
    if (picture) {
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        if (!red.save(QString::fromLocal8Bit(picture), "PNG")) {
            std::fprintf(stderr, "%s cannot be written\n", picture);
            return 2;
        }
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X server (is DISPLAY set?)\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

    if (onScreen) {
        // The window manager starts beside this program: a window mapped while
        // it is still taking the screen over may never be framed, nor shown.
        bool managed = Window_Manager_Runs(x, root);
        for (const auto end = Hang_Deadline(); !managed && Before(end);) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            managed = Window_Manager_Runs(x, root);
        }
        Expect(managed, "a window manager runs (did not start in the hang limit)");
        if (!managed)
            return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(argv[1], argv[1], picture, static_cast<char*>(nullptr));
        _exit(127);
    }

    // Each wait below ends as soon as what it waits for is there; its limit
    // only catches a hang, far beyond what a slow or busy machine needs.
    xcb_window_t window = 0;
    for (const auto end = Hang_Deadline(); !window && Before(end);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = Find_Window(x, root, picture ? picture : Title);
    }
    Expect(window != 0,
           picture ? "the window appears with the picture's path as its title (did not "
                     "finish in the hang limit)"
                   : "the window appears with the title (did not finish in the hang limit)");
    if (!window) {
        kill(child, SIGKILL);
        return 1;
    }
    if (onScreen) {
        // The window and the frame a window manager puts round it (its title
        // bar above), on the root window, inside the screen.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        const xcb_atom_t extentsAtom = Atom(x, "_NET_FRAME_EXTENTS");
        bool inside = false;
        char seen[160] = "no window";
        for (const auto end = Hang_Deadline(); !inside && Before(end);) {
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
            xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr);
            xcb_get_property_reply_t* extents = xcb_get_property_reply(
                x, xcb_get_property(x, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            // Left, right, top, bottom; none where no window manager frames it.
            std::uint32_t frame[4] = {0, 0, 0, 0};
            if (extents && xcb_get_property_value_length(extents) == 16)
                std::memcpy(frame, xcb_get_property_value(extents), 16);
            if (geometry && at) {
                std::snprintf(seen, sizeof seen,
                              "window %d x %d at (%d, %d), frame %u %u %u %u, on a %d x %d screen",
                              geometry->width, geometry->height, at->dst_x, at->dst_y, frame[0],
                              frame[1], frame[2], frame[3], screen->width_in_pixels,
                              screen->height_in_pixels);
                inside = at->dst_x - int(frame[0]) >= 0 && at->dst_y - int(frame[2]) >= 0 &&
                         at->dst_x + geometry->width + int(frame[1]) <= screen->width_in_pixels &&
                         at->dst_y + geometry->height + int(frame[3]) <= screen->height_in_pixels;
            }
            std::free(geometry);
            std::free(at);
            std::free(extents);
            if (!inside)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::printf("%s\n", seen);
        Expect(inside, "the window lies whole on the screen");
    }
    // Screenshots until the window shows its painted panel and display: a slow
    // machine gets its time, a fast one no wait.
    bool sized = false;
    QImage shot;
    for (const auto end = Hang_Deadline(); picture && !onScreen && Before(end);) {
        shot = Screenshot(x, window, ClientWidth, ClientHeight);
        if (!shot.isNull() && (shot.pixel(8 + 9 + 2, 57 + 10 + 2) & 0xFFFFFF) == 0xF80000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (picture) {
        Expect(!shot.isNull() && (shot.pixel(8 + 9 + 2, 57 + 10 + 2) & 0xFFFFFF) == 0xF80000,
               "the display shows the red picture");
        sized = true;
    }
    for (const auto end = Hang_Deadline(); !picture && !onScreen && Before(end);) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        sized = geometry && geometry->width == ClientWidth && geometry->height == ClientHeight;
        std::free(geometry);
        shot = sized ? Screenshot(x, window, ClientWidth, ClientHeight) : QImage();
        if (!shot.isNull() && (shot.pixel(8 + 760, 8 + 30) & 0xFFFFFF) == 0xC0C0C0 &&
            Black_Box(shot, QRect(8, 57, 789, 500)).size() == QSize(740, 460))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!onScreen) {
        Expect(sized, "the client area is 799 x 612");
        Expect(!shot.isNull(), "a screenshot was taken");
    }
    if (!shot.isNull() && !picture && !onScreen) {
        shot.save(QString::fromLocal8Bit(argv[2]));
        // The display: scroll box at (8, 57) with a thin frame, display at (9, 10)
        // inside it, 740 x 460. The swatch: panel at (8, 8), swatch at (528, 8) in it.
        const QRect display = Black_Box(shot, QRect(8, 57, 789, 500));
        Expect(display.size() == QSize(740, 460) && Near(display.topLeft(), QPoint(8 + 9, 57 + 10)),
               "the black display is 740 x 460 at (9, 10) in the scroll box");
        Expect(All_Black(shot, display), "the whole display is black");
        // Right of the last button, left of the switch, inside the panel's border.
        const QRect swatch = Black_Box(shot, QRect(8 + 526, 8 + 2, 566 - 526, 47 - 4));
        Expect(swatch.size() == QSize(29, 28) && Near(swatch.topLeft(), QPoint(8 + 528, 8 + 8)),
               "the black swatch is 29 x 28 at (528, 8) in the panel");
        Expect(All_Black(shot, swatch), "the whole swatch is black");
        Expect((shot.pixel(8 + 760, 8 + 30) & 0xFFFFFF) == 0xC0C0C0, "the panel is silver");
    }

    // Close it as a window manager does: WM_DELETE_WINDOW.
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = Atom(x, "WM_PROTOCOLS");
    close.data.data32[0] = Atom(x, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(x);

    int status = 0;
    const bool ended = Wait_For_Exit(child, status, HangLimit);
    Expect(ended, "the program ends when its window is closed");
    if (!ended)
        kill(child, SIGKILL);
    else
        Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the program exits with status 0");
    xcb_disconnect(x);
    return failures == 0 ? 0 : 1;
}
