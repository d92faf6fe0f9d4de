// A small X program that stands for any program the launcher starts that is
// not one of ours: top-level windows of its own process, and a record of
// which of them is asked to close.
//
// From the top down: one without a title, one of the class "TApplication",
// and the program's real window. Each accepts WM_DELETE_WINDOW. It is built
// in three ways: where WITNESS_NAMES_PROCESS is 1 each window carries the
// process id in _NET_WM_PID, as some programs set it and many do not; where
// WITNESS_SHOWS_TITLED_WINDOW is 0 the real window is left out, so that the
// program has no titled window but the "TApplication" one.
//
// It writes "ready" to witness.log in its working directory once the X
// server holds its windows, then the name of every window that is asked to
// close; it ends (exit status 0) when its real window is. When the property
// WITNESS_MARK_PROPERTY of the root window changes, it writes "mark" and
// ends (exit status 0): the X server delivers events in the order it
// handled the requests, so whatever was sent to the program before the
// mark has been written before it.
#include "XAtom.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

void Log(const std::string &line)
{
    if (std::FILE *log = std::fopen("witness.log", "a")) {
        std::fputs((line + "\n").c_str(), log);
        std::fclose(log);
    }
}

void SetProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 std::uint8_t format, std::uint32_t length, const void *data)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format, length, data);
}

} // namespace

int main()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t processIdAtom = InternAtom(connection, "_NET_WM_PID");
    const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
    const xcb_atom_t mark = InternAtom(connection, WITNESS_MARK_PROPERTY);
    const std::uint32_t processId = static_cast<std::uint32_t>(::getpid());

    struct Shown {
        const char *name;
        const char *title; // empty: no title
        const char *classNames;
        std::size_t classLength;
        xcb_window_t window;
    };
    // Created bottom first: each new window goes on top of the ones before.
    static const char realClass[] = "witness\0Witness";
    static const char applicationClass[] = "witness\0TApplication";
    Shown shown[] = {
        {"titled", "Close Witness", realClass, sizeof realClass, 0},
        {"application", "Close Witness", applicationClass, sizeof applicationClass, 0},
        {"untitled", "", realClass, sizeof realClass, 0},
    };
    for (Shown &one : shown) {
        if (!WITNESS_SHOWS_TITLED_WINDOW && &one == &shown[0])
            continue;
        one.window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, one.window, screen->root, 10, 10, 200, 100, 1,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        if (WITNESS_NAMES_PROCESS)
            SetProperty(connection, one.window, processIdAtom, XCB_ATOM_CARDINAL, 32, 1, &processId);
        SetProperty(connection, one.window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        SetProperty(connection, one.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                    static_cast<std::uint32_t>(one.classLength), one.classNames);
        if (*one.title)
            SetProperty(connection, one.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(one.title)), one.title);
        xcb_map_window(connection, one.window);
    }
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    // A round trip: the server has handled every request before it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    Log("ready");

    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == mark) {
            Log("mark");
            std::free(event);
            xcb_disconnect(connection);
            return 0;
        }
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (message->type == protocols && message->data.data32[0] == deleteWindow) {
                for (const Shown &one : shown) {
                    if (one.window != message->window)
                        continue;
                    Log(one.name);
                    if (one.window == shown[0].window) {
                        std::free(event);
                        xcb_disconnect(connection);
                        return 0;
                    }
                }
            }
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 3;
}
