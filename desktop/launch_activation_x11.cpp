#include "desktop/launch_activation.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace quelvar {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

enum Atom : std::size_t {
    kStartupId,
    kUtf8String,
    kUserTime,
    kUserTimeWindow,
    kActiveWindow,
    kStartupInfoBegin,
    kStartupInfo,
    kAtomCount,
};
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "_NET_STARTUP_ID",          "UTF8_STRING",        "_NET_WM_USER_TIME",
    "_NET_WM_USER_TIME_WINDOW", "_NET_ACTIVE_WINDOW", "_NET_STARTUP_INFO_BEGIN",
    "_NET_STARTUP_INFO",
};

// All atoms at one round trip; false when one cannot be had.
bool InternAtoms(xcb_connection_t* connection, std::array<xcb_atom_t, kAtomCount>& atoms) {
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (std::size_t i = 0; i < kAtomCount; ++i)
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    bool all = true;
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        all = all && atoms[i] != XCB_ATOM_NONE;
    }
    return all;
}

// A 32-bit property of one item (a window, a time), if the window has it.
std::optional<std::uint32_t> Cardinal(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type) {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

// A startup notification message ("remove: ID=...") to everyone watching the root window,
// in pieces of 20 bytes, the first as _NET_STARTUP_INFO_BEGIN; the text ends with its NUL.
void SendStartupMessage(xcb_connection_t* connection, xcb_window_t root, const std::string& text,
                        const std::array<xcb_atom_t, kAtomCount>& atoms) {
    const std::size_t length = text.size() + 1;
    for (std::size_t sent = 0; sent < length; sent += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = root;
        event.type = sent == 0 ? atoms[kStartupInfoBegin] : atoms[kStartupInfo];
        std::memcpy(event.data.data8, text.data() + sent, std::min<std::size_t>(20, length - sent));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// A value of a startup message: quotes and backslashes escaped (the id has no blanks).
std::string StartupValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::optional<std::uint32_t> StartupTime(std::string_view startupId) {
    constexpr std::string_view kTime = "_TIME";
    const auto at = startupId.rfind(kTime);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = startupId.substr(at + kTime.size());
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return time;
}

bool ActivateX11Window(QWidget& window, const QString& startupId) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.windowHandle())
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    std::array<xcb_atom_t, kAtomCount> atoms{};
    if (!connection || !InternAtoms(connection, atoms))
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;

    const std::string startup = startupId.toStdString();
    if (!startup.empty())
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[kStartupId],
                            atoms[kUtf8String], 8, static_cast<std::uint32_t>(startup.size()),
                            startup.data());
    // The toolkit keeps the time of the user's last use on a window of its own, when the
    // window manager supports that.
    const xcb_window_t timeWindow =
        Cardinal(connection, id, atoms[kUserTimeWindow], XCB_ATOM_WINDOW).value_or(id);
    std::optional<std::uint32_t> time = StartupTime(startup);
    if (time)
        // The launch was the user's last use of the window.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, timeWindow, atoms[kUserTime],
                            XCB_ATOM_CARDINAL, 32, 1, &*time);
    else
        time = Cardinal(connection, timeWindow, atoms[kUserTime], XCB_ATOM_CARDINAL);
    // With no time at all the window manager is not asked: a request without one would be
    // taken as made now, by anyone.
    if (time && *time != 0) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atoms[kActiveWindow];
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = *time;
        event.data.data32[2] = XCB_WINDOW_NONE;
        // The mask the window manager's rules name. The toolkit's own request also goes to
        // whoever watches the root window's structure, the toolkit itself among them, and it
        // takes its request coming back for the focus: the mark would go at once.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }
    // The launcher's feedback (a busy pointer, a starting entry in the panel) ends: the
    // launch has come to its window.
    if (!startup.empty())
        SendStartupMessage(connection, root, "remove: ID=" + StartupValue(startup), atoms);
    xcb_flush(connection);
    return true;
}

} // namespace quelvar
