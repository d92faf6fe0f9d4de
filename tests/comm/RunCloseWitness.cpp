// A window on the X display it is given that the window manager's protocol
// asks to close while a communication run waits on its clock, as a person
// closing the window asks it. Writes "during" when the request reached the
// window while the run still waited, "after" when it reached it only once
// the run had ended, or "never".
#include "comm/CommunicationRun.h"
#include "comm/core/LinkClock.h"

#include "QtWitness.h"
#include "XAtom.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

class Witness : public QWidget {
public:
    bool runWaits = false;
    const char *reached = "never";

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (std::strcmp(reached, "never") == 0)
            reached = runWaits ? "during" : "after";
        event->ignore();
    }
};

// Sees the change of the mark property that follows the request: the X
// server hands a client its events in the order it caused them, so once the
// mark is read the request has been read as well.
class MarkWatch : public QAbstractNativeEventFilter {
public:
    xcb_atom_t mark = XCB_ATOM_NONE;
    bool seen = false;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == mark)
            seen = true;
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (!WitnessConnection(application))
        return 2;
    Witness window;
    ShowWitnessWindow(window, "Witness");

    // The request comes from another client, as the window manager's does.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(other)) {
        std::fprintf(stderr, "no second connection\n");
        return 2;
    }
    MarkWatch watch;
    watch.mark = InternAtom(other, "QUILLET_RUN_CLOSE_MARK");
    application.installNativeEventFilter(&watch);
    const auto target = static_cast<xcb_window_t>(window.winId());
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = target;
    request.type = InternAtom(other, "WM_PROTOCOLS");
    request.data.data32[0] = InternAtom(other, "WM_DELETE_WINDOW");
    request.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(other, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&request));
    const std::uint32_t value = 1;
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, target, watch.mark, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(other);

    // The run waits, letting the window paint, until the mark has come.
    window.runWaits = true;
    {
        const CommunicationRunScope run;
        LinkClock &clock = PaintingClock();
        while (!watch.seen)
            clock.SleepMs(10);
        // An event loop that takes the window system's events a turn after
        // it has read them from the server hands the request on in one of
        // the next turns (each sleep this long is one).
        for (int turn = 0; turn < 3 && std::strcmp(window.reached, "never") == 0; ++turn)
            clock.SleepMs(150);
    }
    window.runWaits = false;
    // What was held back for after the run arrives now.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    application.removeNativeEventFilter(&watch);
    xcb_disconnect(other);
    std::printf("%s\n", window.reached);
    return 0;
}
