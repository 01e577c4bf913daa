/*
 * Writes and reads one window property over Qt's own xcb connection. Both entry points first ask
 * for that connection and return early when there is none, then turn the property's name into the
 * server's atom. Writes are only queued and flushed, while atom lookups and reads wait for a
 * reply.
 */
#include "x11_frame_theme.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace kirt {

namespace {

xcb_connection_t *x11Connection()
{
    // Null before the application object exists, and also when Qt runs on a platform other than
    // X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, std::string_view name)
{
    // The 0 (only_if_exists) makes the server create a missing atom, so XCB_ATOM_NONE here means
    // the request failed.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace

void applyX11FrameTheme(QWindow &window, ColourPreference preference)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t variant = atom(connection, "_GTK_THEME_VARIANT");
    if (variant == XCB_ATOM_NONE)
        return;
    // The native window exists from here on; it stays hidden until shown.
    const auto id = xcb_window_t(window.winId());
    if (preference == ColourPreference::None) {
        xcb_delete_property(connection, id, variant);
    } else {
        const std::string_view value = preference == ColourPreference::Dark ? "dark" : "light";
        // Format 8 makes the length a count of bytes: 4 for "dark", 5 for "light", with no
        // terminating zero.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, variant, atom(connection, "UTF8_STRING"), 8,
            uint32_t(value.size()), value.data());
    }
    // xcb buffers requests, so without this the change could sit unsent.
    xcb_flush(connection);
}

QByteArray x11FrameThemeOf(QWindow &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return {};
    const xcb_atom_t variant = atom(connection, "_GTK_THEME_VARIANT");
    // The length limit counts 32-bit units, so 64 reads at most 256 bytes.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window.winId()), variant, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr);
    if (!reply)
        return {};
    // QByteArray copies the bytes, which lie inside the reply, so this must come before the free.
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

} // namespace kirt
