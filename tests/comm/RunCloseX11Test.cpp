// A request to close the window, sent by the window manager's protocol on a
// real X server of the test's own while a communication run waits, reaches
// the window during the run, where the window keeps it for after the run;
// held back with the person's input, it would reach the window only under
// the box that ends the run, which drops it.
#include "TestSupport.h"
#include "VirtualDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunCloseX11Test, AWindowManagersCloseReachesTheWindowWhileARunWaits)
{
    VirtualDisplay display(XVFB_PROGRAM);
    ASSERT_TRUE(display.Started()) << "the X server did not start";
    QProcess witness;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(display.Display()));
    witness.setProcessEnvironment(environment);
    witness.start(RUN_CLOSE_WITNESS_PROGRAM, {});
    ASSERT_TRUE(witness.waitForFinished(WaitWithoutLimitMs));
    ASSERT_EQ(witness.exitCode(), 0) << witness.readAllStandardError().toStdString();
    EXPECT_EQ(witness.readAllStandardOutput().trimmed().toStdString(), "during");
}

} // namespace
