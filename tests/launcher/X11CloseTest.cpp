// The launcher's closing of the last program it started, on a real X server
// of the test's own: a program that is not one of ours is asked through its
// window, as a person closing that window would ask it.
#include "ProgramStart.h"
#include "TSelectProductForm.h"
#include "TStdAboutBox.h"

#include "LauncherTestSupport.h"
#include "VirtualDisplay.h"

#include <chrono>
#include <csignal>
#include <string>

namespace {

class X11CloseTest : public LauncherWindowTest {
protected:
    void SetUp() override
    {
        LauncherWindowTest::SetUp();
        ASSERT_TRUE(display.Started()) << "the X server did not start";
    }

    // The witness's log once it holds the given line, or as it stands when
    // the witness has ended without writing it.
    std::string WaitForLog(long witness, const std::string &line)
    {
        std::string log = ReadFile(work.File("witness.log"));
        while (log.find(line + "\n") == std::string::npos && !HasEnded(witness)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            log = ReadFile(work.File("witness.log"));
        }
        return log;
    }

    VirtualDisplay display{XVFB_PROGRAM};
};

TEST_F(X11CloseTest, ClosingTheLauncherAsksTheProgramsTitledWindowToClose)
{
    WriteProductList(std::string("Witness|") + CLOSE_WITNESS_PROGRAM + "|2\r\n");
    form->FormActivate();
    form->OKButtonClick();
    const long started = LastProcessId;
    ASSERT_GT(started, 0);
    ASSERT_EQ(WaitForLog(started, "ready"), "ready\n");

    delete form;
    form = nullptr;
    SelectProductForm = nullptr;
    // Only its real window was asked, and the program closed by itself.
    const int status = WaitForChild(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(work.File("witness.log")), "ready\ntitled\n");
}

TEST_F(X11CloseTest, AProgramWithoutAWindowIsLeftRunning)
{
    // On an X display as without one: nothing asks a program that has no
    // window, and nothing ends it.
    CloseLauncherOverAWindowlessProgram();
}

} // namespace
