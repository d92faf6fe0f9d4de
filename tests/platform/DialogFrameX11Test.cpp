// What the window manager is told about a dialog shown through the modal
// seam, read back from a real X server of the test's own: the Motif hints
// allow neither minimising nor maximising, and the dialog is transient for
// its owner, whatever window flags the dialog asked for itself.
#include "TestSupport.h"
#include "VirtualDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The Motif hints' words, as the Motif window manager defines them.
constexpr std::uint32_t HintsFunctions = 1, HintsDecorations = 2;
constexpr std::uint32_t FunctionAll = 1, FunctionMinimize = 8, FunctionMaximize = 16, FunctionClose = 32;
constexpr std::uint32_t DecorationAll = 1, DecorationTitle = 8, DecorationMinimize = 32, DecorationMaximize = 64;

struct WitnessReport {
    std::vector<std::uint32_t> motif; // flags, functions, decorations, ...
    std::string transient;
};

WitnessReport RunWitness(const std::string &display, const char *asked)
{
    QProcess witness;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(display));
    environment.remove("QUILLET_DIALOG_SCRIPT");
    witness.setProcessEnvironment(environment);
    witness.start(DIALOG_FRAME_WITNESS_PROGRAM, {asked});
    WitnessReport report;
    if (!witness.waitForFinished(WaitWithoutLimitMs) || witness.exitCode() != 0) {
        ADD_FAILURE() << asked << ": " << witness.readAllStandardError().toStdString();
        return report;
    }
    std::istringstream lines(witness.readAllStandardOutput().toStdString());
    std::string word;
    while (lines >> word) {
        if (word == "motif") {
            std::uint32_t value = 0;
            while (lines.peek() != '\n' && lines >> value)
                report.motif.push_back(value);
        } else if (word == "transient") {
            lines >> report.transient;
        }
    }
    return report;
}

TEST(DialogFrameX11Test, TheWindowManagerMayOfferNeitherMinimiseNorMaximise)
{
    VirtualDisplay display(XVFB_PROGRAM);
    ASSERT_TRUE(display.Started()) << "the X server did not start";
    // The flags the dialog asks for itself: Qt's default, a caption without
    // buttons (with which Qt leaves the decorations to the manager), and
    // minimise and maximise buttons.
    for (const char *asked : {"default", "caption", "minmax"}) {
        const WitnessReport report = RunWitness(display.Display(), asked);
        ASSERT_GE(report.motif.size(), 3u) << asked;
        const std::uint32_t flags = report.motif[0], functions = report.motif[1], decorations = report.motif[2];
        // Both lists are given, so that the manager takes neither as "all".
        EXPECT_TRUE(flags & HintsFunctions) << asked;
        EXPECT_TRUE(flags & HintsDecorations) << asked;
        EXPECT_FALSE(functions & (FunctionAll | FunctionMinimize | FunctionMaximize)) << asked << " " << functions;
        EXPECT_TRUE(functions & FunctionClose) << asked << " " << functions;
        EXPECT_FALSE(decorations & (DecorationAll | DecorationMinimize | DecorationMaximize))
            << asked << " " << decorations;
        EXPECT_TRUE(decorations & DecorationTitle) << asked << " " << decorations;
        EXPECT_EQ(report.transient, "owner") << asked;
    }
}

} // namespace
