#include "platform/WindowClose.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace Platform {

namespace {

// A window manager puts each program window into a frame of its own, and
// some into a further wrapper: the program's window is then a grandchild
// of the root window, or one level deeper.
constexpr int TopLevelDepth = 3;
// As much of a title or class as the decision needs.
constexpr std::uint32_t PropertyLongs = 64;
const char ApplicationClass[] = "TApplication";

struct Free {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, Free>;

struct Atoms {
    xcb_atom_t processId = XCB_ATOM_NONE;
    xcb_atom_t windowName = XCB_ATOM_NONE;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

Atoms InternAtoms(xcb_connection_t *connection)
{
    const char *const names[] = {"_NET_WM_PID", "_NET_WM_NAME", "WM_PROTOCOLS", "WM_DELETE_WINDOW"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[4] = {};
    for (int i = 0; i < 4; ++i) {
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

std::string PropertyText(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, PropertyLongs),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The windows below root down to the given depth, the one on top first,
// each followed by its own descendants. The X server lists children bottom
// first. The children of a whole level are asked all at once: one round
// trip a level, not one a window, which counts on a remote display.
std::vector<xcb_window_t> CollectWindows(xcb_connection_t *connection, xcb_window_t root, int depth)
{
    std::map<xcb_window_t, std::vector<xcb_window_t>> children; // top first
    std::vector<xcb_window_t> level{root};
    for (int below = 0; below < depth && !level.empty(); ++below) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t parent : level)
            cookies.push_back(xcb_query_tree(connection, parent));
        std::vector<xcb_window_t> next;
        for (std::size_t i = 0; i < level.size(); ++i) {
            ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, cookies[i], nullptr));
            if (!tree)
                continue;
            const xcb_window_t *first = xcb_query_tree_children(tree.get());
            std::vector<xcb_window_t> &own = children[level[i]];
            own.assign(std::make_reverse_iterator(first + xcb_query_tree_children_length(tree.get())),
                       std::make_reverse_iterator(first));
            next.insert(next.end(), own.begin(), own.end());
        }
        level = std::move(next);
    }
    std::vector<xcb_window_t> windows;
    const auto append = [&](const auto &self, xcb_window_t parent) -> void {
        const auto found = children.find(parent);
        if (found == children.end())
            return;
        for (xcb_window_t child : found->second) {
            windows.push_back(child);
            self(self, child);
        }
    };
    append(append, root);
    return windows;
}

// The process ids that the windows name, in the windows' order; 0 where a
// window names none. Asked all at once: one round trip, not one a window.
std::vector<std::uint32_t> ProcessIds(xcb_connection_t *connection, const std::vector<xcb_window_t> &windows,
                                      xcb_atom_t processIdAtom)
{
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows)
        cookies.push_back(xcb_get_property(connection, 0, window, processIdAtom, XCB_ATOM_CARDINAL, 0, 1));
    std::vector<std::uint32_t> ids;
    ids.reserve(windows.size());
    for (xcb_get_property_cookie_t cookie : cookies) {
        ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
        std::uint32_t id = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
            std::memcpy(&id, xcb_get_property_value(reply.get()), sizeof id);
        ids.push_back(id);
    }
    return ids;
}

// Whether the X server can say which local process created a window: the
// X Resource extension names a client's process id from version 1.2 on.
bool ServerNamesClientProcesses(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (!extension || !extension->present)
        return false;
    ReplyPtr<xcb_res_query_version_reply_t> version(
        xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), nullptr));
    return version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
}

// The process ids of the clients that created the windows, in the windows'
// order, as the X server knows them from the client's local connection; 0
// where it knows none (a client that came over the network). Many programs
// never set _NET_WM_PID; the server knows their process all the same. The
// high bits of a window id name the client that made it, so the window is
// the query; one a window, all asked at once.
std::vector<std::uint32_t> ClientProcessIds(xcb_connection_t *connection, const std::vector<xcb_window_t> &windows)
{
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows) {
        const xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies.push_back(xcb_res_query_client_ids(connection, 1, &query));
    }
    std::vector<std::uint32_t> ids;
    ids.reserve(windows.size());
    for (xcb_res_query_client_ids_cookie_t cookie : cookies) {
        ReplyPtr<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(connection, cookie, nullptr));
        std::uint32_t id = 0;
        if (reply) {
            for (xcb_res_client_id_value_iterator_t value = xcb_res_query_client_ids_ids_iterator(reply.get());
                 value.rem; xcb_res_client_id_value_next(&value)) {
                if ((value.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(value.data) >= 1)
                    id = *xcb_res_client_id_value_value(value.data);
            }
        }
        ids.push_back(id);
    }
    return ids;
}

bool IsTitled(xcb_connection_t *connection, xcb_window_t window, const Atoms &atoms)
{
    return !PropertyText(connection, window, atoms.windowName).empty() ||
           !PropertyText(connection, window, XCB_ATOM_WM_NAME).empty();
}

// WM_CLASS holds the instance name and then the class name, each ended by
// a zero byte.
std::string ClassName(xcb_connection_t *connection, xcb_window_t window)
{
    const std::string names = PropertyText(connection, window, XCB_ATOM_WM_CLASS);
    const std::size_t end = names.find('\0');
    if (end == std::string::npos)
        return {};
    return std::string(names.c_str() + end + 1);
}

xcb_window_t FindProcessWindow(xcb_connection_t *connection, std::uint32_t processId, const Atoms &atoms)
{
    const bool serverNamesClients = ServerNamesClientProcesses(connection);
    const xcb_setup_t *setup = xcb_get_setup(connection);
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        const std::vector<xcb_window_t> windows = CollectWindows(connection, screen.data->root, TopLevelDepth);
        // A window is the process's when it names the process itself, or
        // when the process created it. A window manager's frame is the
        // window manager's; the program's window inside it is looked at too.
        const std::vector<std::uint32_t> named = ProcessIds(connection, windows, atoms.processId);
        const std::vector<std::uint32_t> creators =
            serverNamesClients ? ClientProcessIds(connection, windows) : std::vector<std::uint32_t>(windows.size());
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if ((named[i] != processId && creators[i] != processId) || !IsTitled(connection, windows[i], atoms) ||
                ClassName(connection, windows[i]) == ApplicationClass)
                continue;
            return windows[i];
        }
    }
    return XCB_WINDOW_NONE;
}

} // namespace

bool PostWindowCloseRequest(long processId)
{
    const char *display = std::getenv("DISPLAY");
    if (processId <= 0 || !display || !*display)
        return false;
    xcb_connection_t *connection = xcb_connect(display, nullptr);
    struct Disconnect {
        xcb_connection_t *connection;
        ~Disconnect() { xcb_disconnect(connection); }
    } disconnect{connection};
    if (xcb_connection_has_error(connection))
        return false;
    const Atoms atoms = InternAtoms(connection);
    if (atoms.processId == XCB_ATOM_NONE || atoms.protocols == XCB_ATOM_NONE || atoms.deleteWindow == XCB_ATOM_NONE)
        return false;
    const xcb_window_t window = FindProcessWindow(connection, static_cast<std::uint32_t>(processId), atoms);
    if (window == XCB_WINDOW_NONE)
        return false;
    // The request a window manager sends when the user closes the window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.protocols;
    message.data.data32[0] = atoms.deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    ReplyPtr<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                             reinterpret_cast<const char *>(&message))));
    return !error;
}

} // namespace Platform
