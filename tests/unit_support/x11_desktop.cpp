// Stand-ins for two parts of an X11 desktop in the end-to-end tests.
//   x11_desktop typing-window TITLE   a large window with a text field, as any program the
//                                     user types in (its toolkit notes the time of each key
//                                     for the window manager's focus-stealing prevention)
//   x11_desktop launch NAME           announces a launch as a desktop's launcher does
//                                     (startup notification "new:" with an id that carries
//                                     the present X server time), prints the id, then
//                                     waits for the launch's "remove:" and prints "removed"
//                                     (exit 0), or ends with 1 after 30 s
#include <QApplication>
#include <QLineEdit>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

int Launch(const std::string& name) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return 2;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");

    // The present server time: that of a property change on a window of our own.
    const xcb_window_t own = xcb_generate_id(connection);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, own, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 4, "time");
    xcb_flush(connection);
    std::uint32_t now = 0;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        const bool found =
            (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && property->window == own;
        if (found)
            now = property->time;
        std::free(event);
        if (found)
            break;
    }
    const std::string id = name + "-" + std::to_string(::getpid()) + "_TIME" + std::to_string(now);
    const std::string message =
        "new: ID=" + id + " NAME=" + name + " SCREEN=" + std::to_string(screenNumber);
    for (std::size_t sent = 0; sent < message.size() + 1; sent += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = own;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.c_str() + sent,
                    std::min<std::size_t>(20, message.size() + 1 - sent));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
    std::printf("%s\n", id.c_str());
    std::fflush(stdout);

    // The messages on the root window, put together per sending window.
    std::map<xcb_window_t, std::string> pieces;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                return 2;
            usleep(10000);
            continue;
        }
        const auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && client->format == 8 &&
            (client->type == begin || client->type == more)) {
            std::string& text = pieces[client->window];
            if (client->type == begin)
                text.clear();
            const char* data = reinterpret_cast<const char*>(client->data.data8);
            text.append(data, strnlen(data, 20));
            if (strnlen(data, 20) < 20) {
                std::fprintf(stderr, "startup message: %s\n", text.c_str());
                const bool removed = text == "remove: ID=" + id;
                text.clear();
                if (removed) {
                    std::printf("removed\n");
                    std::fflush(stdout);
                    std::free(event);
                    return 0;
                }
            }
        }
        std::free(event);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "launch")
        return Launch(argv[2]);
    if (mode != "typing-window") {
        std::fprintf(stderr, "usage: x11_desktop typing-window TITLE | launch NAME\n");
        return 2;
    }
    QApplication application(argc, argv);
    QLineEdit field;
    field.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    // Over the middle of the screen, where the program's window opens: a window left
    // behind is covered, and only a covered window is marked.
    field.resize(1100, 700);
    field.move(40, 40);
    field.show();
    return QApplication::exec();
}
