// Shows a dialog through the modal seam on the X display it is given and
// writes what the window manager is told about it once it is up: the words
// of its Motif hints (flags, functions, decorations) and whether it is
// transient for the window that owns it. Its one argument names the window
// flags the dialog asks for itself before it is shown: "default" (Qt's own
// for a dialog), "caption" (a caption without buttons) or "minmax" (a
// caption with minimise and maximise buttons).
#include "platform/Dialogs.h"

#include "QtWitness.h"
#include "XAtom.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The 32-bit words of a window's property; none where it is not set.
std::vector<std::uint32_t> Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    std::vector<std::uint32_t> words;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        words.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return words;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    xcb_connection_t *connection = WitnessConnection(application);
    if (!connection)
        return 2;
    QWidget owner;
    ShowWitnessWindow(owner, "Owner");
    QDialog dialog(&owner);
    dialog.setWindowTitle("Dialog");
    const QString asked = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("default");
    if (asked == "caption")
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    else if (asked == "minmax")
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    dialog.setFixedSize(200, 100);
    QTimer::singleShot(0, &dialog, [&] {
        const auto window = static_cast<xcb_window_t>(dialog.winId());
        std::printf("motif");
        for (std::uint32_t word : Property(connection, window, InternAtom(connection, "_MOTIF_WM_HINTS")))
            std::printf(" %u", word);
        const std::vector<std::uint32_t> transientFor = Property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
        std::printf("\ntransient %s\n",
                    !transientFor.empty() && transientFor[0] == static_cast<std::uint32_t>(owner.winId()) ? "owner"
                                                                                                          : "none");
        std::fflush(stdout);
        dialog.reject();
    });
    Platform::ExecModal(dialog);
    return 0;
}
