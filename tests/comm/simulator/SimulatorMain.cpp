// A scanner on a pseudo-terminal, for trying the program without one:
// prints the device path to hand to the program (QUILLET_COM<n>) and serves
// until it is stopped.
#include "ScannerSimulator.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t StopRequested = 0;

void RequestStop(int)
{
    StopRequested = 1;
}

void Usage()
{
    std::fprintf(stderr, "usage: ScannerSimulator [--state FILE] [--max-packet-size N] [--new-multipacketing]\n"
                         "                        [--revision TEXT] [--variant TEXT] [--link PATH] [--pace BAUD]\n"
                         "                        [--answer-twice DELAY_MS] [--empty-chunk-answers] [--nak-once N]\n"
                         "                        [--answers-in-order] [--copy-after-next]\n");
}

// Names what the command line got wrong, before the usage.
void RefusedArgument(const std::string &option, const char *next)
{
    static const char *const withValue[] = {"--state", "--max-packet-size", "--revision", "--variant", "--link",
                                            "--pace",  "--answer-twice",    "--nak-once"};
    const bool takesValue = std::find(std::begin(withValue), std::end(withValue), option) != std::end(withValue);
    if (!takesValue)
        std::fprintf(stderr, "ScannerSimulator: unknown argument %s\n", option.c_str());
    else if (!next)
        std::fprintf(stderr, "ScannerSimulator: %s needs a value\n", option.c_str());
    else
        std::fprintf(stderr, "ScannerSimulator: %s %s: not a value it takes\n", option.c_str(), next);
}

// A whole number from low to high, read whole: "40x" or "fast" is no value
// (atoi would take 40 and 0 of them).
bool Number(const char *text, long low, long high, int &value)
{
    char *end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    sim::Settings settings;
    std::string statePath;
    std::string linkPath;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--state" && hasValue)
            statePath = argv[++i];
        else if (option == "--max-packet-size" && hasValue && Number(argv[i + 1], 12, 1050, settings.MaxPacketSize))
            ++i;
        else if (option == "--new-multipacketing")
            settings.NewMultipacketing = true;
        else if (option == "--revision" && hasValue)
            settings.Revision = argv[++i];
        else if (option == "--variant" && hasValue)
            settings.Variant = argv[++i];
        else if (option == "--link" && hasValue)
            linkPath = argv[++i];
        else if (option == "--pace" && hasValue && Number(argv[i + 1], 0, 1000000, settings.PaceBaud))
            ++i;
        // Faults of a scanner or a line, for trying how a write copes: a copy
        // up to ten minutes late, a CMD_NAK for the 1st to 600000th Param Send.
        else if (option == "--answer-twice" && hasValue &&
                 Number(argv[i + 1], 0, 600000, settings.ParamSendAnswerCopyMs))
            ++i;
        else if (option == "--empty-chunk-answers")
            settings.EmptyAnswerToUnfinishedChunk = true;
        else if (option == "--answers-in-order")
            settings.AnswersInOrder = true;
        else if (option == "--copy-after-next")
            settings.CopyAfterNextPacket = true;
        else if (option == "--nak-once" && hasValue && Number(argv[i + 1], 1, 600000, settings.NakParamSend))
            ++i;
        else {
            RefusedArgument(option, hasValue ? argv[i + 1] : nullptr);
            Usage();
            return 2;
        }
    }
    sim::PtySimulator simulator(settings);
    if (!statePath.empty())
        simulator.SetStateFile(statePath);
    if (!simulator.Start()) {
        std::fprintf(stderr, "ScannerSimulator: no pseudo-terminal available\n");
        return 1;
    }
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (::symlink(simulator.SlavePath().c_str(), linkPath.c_str()) != 0)
            std::fprintf(stderr, "ScannerSimulator: cannot create %s\n", linkPath.c_str());
    }
    std::printf("%s\n", simulator.SlavePath().c_str());
    std::fflush(stdout);

    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    while (!StopRequested)
        ::usleep(100000);
    simulator.Stop();
    if (!linkPath.empty())
        ::unlink(linkPath.c_str());
    return 0;
}
