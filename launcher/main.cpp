/*
 * Chooses the runtime folder before the application object exists, then hands control to the
 * launcher's startup.
 */
#include "Startup.h"
#include "platform/SingleInstance.h"

int main(int argc, char **argv)
{
    Platform::ChooseRuntimeFolder();
    return RunLauncher(argc, argv);
}
