/*
 * Picks the runtime folder first, then returns RunConfigurator's result as the exit code.
 */
#include "platform/SingleInstance.h"
#include "shell/Startup.h"

int main(int argc, char **argv)
{
    Platform::ChooseRuntimeFolder();
    return RunConfigurator(argc, argv);
}
