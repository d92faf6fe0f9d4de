#include "Startup.h"

#include "TSelectProductForm.h"
#include "TStdAboutBox.h"
#include "platform/Application.h"
#include "platform/SingleInstance.h"
#include "platform/WindowManager.h"

#include <QApplication>

#include <exception>

namespace {

// Differs from the configuration program's lock, so both run side by side;
// the message is shared, so a second start of either raises both.
const char InstanceLockName[] = "OneMirelAllowed";
const char OnlyOneQuilletName[] = "OnlyOneQuillet";
const char ApplicationTitle[] = "Quillet";

} // namespace

int WinMain()
{
    try {
        if (!Platform::AcquireInstanceLock(InstanceLockName)) {
            // The running launcher is asked last, so that it ends up above a
            // configuration program that comes to the front too.
            Platform::BroadcastMessage(OnlyOneQuilletName, Platform::InstanceLockHolder(InstanceLockName));
            return 0;
        }
        QApplication::setApplicationName(ApplicationTitle);
        SelectProductForm = new TSelectProductForm();
        // The product list reader writes into the About box, so it must
        // exist before the main window is first activated.
        StdAboutBox = new TStdAboutBox(SelectProductForm);
        Platform::InstanceListener listener;
        listener.SetHook([](unsigned message) { return SelectProductForm && SelectProductForm->AppHook(message); });
        listener.SetCloseHandler([]() {
            if (SelectProductForm)
                SelectProductForm->close();
        });
        listener.Listen();
        Platform::ShowStartedWindow(*SelectProductForm);
        QApplication::exec();
        // The About box is a child of the main window and goes with it.
        StdAboutBox = nullptr;
        delete SelectProductForm;
        SelectProductForm = nullptr;
    } catch (const std::exception &error) {
        Platform::ShowException(error.what());
    } catch (...) {
        Platform::ShowException("Unknown exception.");
    }
    return 0;
}

int RunLauncher(int argc, char **argv)
{
    // The launcher takes nothing from its command line.
    Platform::GuardedApplication application(argc, argv);
    return WinMain();
}
