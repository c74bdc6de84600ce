#include "WindowPointer.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

std::optional<QPoint> Pointer_In_Window(const QWidget& window)
{
    // Only on the X server: other platforms may offer the interface too (the
    // offscreen one, with no connection).
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb") || !window.internalWinId())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return std::nullopt;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, xcb_window_t(window.internalWinId())), nullptr);
    std::optional<QPoint> at;
    if (reply && reply->same_screen)
        at = QPoint(reply->win_x, reply->win_y);
    std::free(reply);
    return at;
}
