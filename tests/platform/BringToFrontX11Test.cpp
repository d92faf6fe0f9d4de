// Bringing a window to the front asks the window manager for it as a pager
// does: read on a real X server of the test's own, where the test listens on
// the root window as a window manager would and a witness program brings
// its own top-level window to the front.
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include "XAtom.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Activation {
    xcb_window_t window = XCB_WINDOW_NONE;
    std::uint8_t format = 0;
    std::uint32_t data[3] = {};
    std::string windowName;                // its _NET_WM_NAME
    xcb_window_t parent = XCB_WINDOW_NONE; // the root for a top-level window
};

void RoundTrip(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

std::string WindowName(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, InternAtom(connection, "_NET_WM_NAME"),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                               nullptr);
    std::string name;
    if (reply && reply->format == 8)
        name.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

xcb_window_t Parent(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t parent = reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return parent;
}

// The activation requests the root window receives while the witness brings
// its window to the front; each read while the window still exists.
std::vector<Activation> ActivationsWhileBrought(const char *mode, xcb_window_t &root)
{
    std::vector<Activation> activations;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    struct Disconnect {
        xcb_connection_t *connection;
        ~Disconnect() { xcb_disconnect(connection); }
    } disconnect{connection};
    if (xcb_connection_has_error(connection)) {
        ADD_FAILURE() << "no connection to the X server";
        return activations;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A client message to the root window for the window manager goes to
    // whoever listens on the root for the changes of its children.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t activeWindow = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    RoundTrip(connection);

    QProcess witness;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    witness.setProcessEnvironment(environment);
    witness.start(BRING_TO_FRONT_WITNESS_PROGRAM, {mode});
    std::string output;
    while (output.find('\n') == std::string::npos && witness.waitForReadyRead(WaitWithoutLimitMs))
        output += witness.readAllStandardOutput().toStdString();
    if (output != "brought\n") {
        ADD_FAILURE() << mode << ": " << output << witness.readAllStandardError().toStdString();
        return activations;
    }
    // The witness's request has reached the server before its words; the
    // server hands this connection the message before the answer to a
    // request made now.
    RoundTrip(connection);
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (message->type == activeWindow) {
                Activation activation;
                activation.window = message->window;
                activation.format = message->format;
                for (int i = 0; i < 3; ++i)
                    activation.data[i] = message->data.data32[i];
                activations.push_back(activation);
            }
        }
        std::free(event);
    }
    for (Activation &activation : activations) {
        activation.windowName = WindowName(connection, activation.window);
        activation.parent = Parent(connection, activation.window);
    }
    witness.write("\n");
    witness.closeWriteChannel();
    EXPECT_TRUE(witness.waitForFinished(WaitWithoutLimitMs)) << mode;
    EXPECT_EQ(witness.exitCode(), 0) << mode << ": " << witness.readAllStandardError().toStdString();
    return activations;
}

TEST(BringToFrontX11Test, AsksTheWindowManagerToActivateTheWindowAsAPagerDoes)
{
    VirtualDisplay display(XVFB_PROGRAM);
    ASSERT_TRUE(display.Started()) << "the X server did not start";
    xcb_window_t root = XCB_WINDOW_NONE;
    const std::vector<Activation> activations = ActivationsWhileBrought("own", root);
    ASSERT_EQ(activations.size(), 1u);
    const Activation &activation = activations.front();
    // The witness's top-level window, not a window inside it.
    EXPECT_EQ(activation.windowName, "Front witness");
    EXPECT_EQ(activation.parent, root);
    EXPECT_EQ(activation.format, 32);
    EXPECT_EQ(activation.data[0], 2u) << "the source is a pager";
    EXPECT_NE(activation.data[1], std::uint32_t(XCB_CURRENT_TIME)) << "the server's time of the request";
    EXPECT_EQ(activation.data[2], std::uint32_t(XCB_WINDOW_NONE)) << "a pager has no active window of its own";
}

TEST(BringToFrontX11Test, LeavesAWindowOfAnotherProcessAlone)
{
    VirtualDisplay display(XVFB_PROGRAM);
    ASSERT_TRUE(display.Started()) << "the X server did not start";
    xcb_window_t root = XCB_WINDOW_NONE;
    EXPECT_TRUE(ActivationsWhileBrought("foreign", root).empty());
}

} // namespace
