#include "platform/SingleInstance.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    TempDir folder;
};

TEST_F(SingleInstanceTest, SecondLockOfTheSameNameIsRefused)
{
    EXPECT_TRUE(Platform::AcquireInstanceLock("OneQuilletAllowed"));
    // flock locks belong to the open file: a second open is a second holder.
    EXPECT_FALSE(Platform::AcquireInstanceLock("OneQuilletAllowed"));
    EXPECT_TRUE(Platform::AcquireInstanceLock("OneMirelAllowed"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("OneQuilletAllowed.lock")));
}

TEST_F(SingleInstanceTest, RegisteredMessageIsStable)
{
    EXPECT_EQ(Platform::RegisterWindowMessage("OnlyOneQuillet"), Platform::RegisterWindowMessage("OnlyOneQuillet"));
    EXPECT_NE(Platform::RegisterWindowMessage("OnlyOneQuillet"), Platform::RegisterWindowMessage("Other"));
    EXPECT_GE(Platform::RegisterWindowMessage("OnlyOneQuillet"), 0xC000u);
}

TEST_F(SingleInstanceTest, BroadcastReachesTheListenerAndRemovesDeadSockets)
{
    Platform::InstanceListener listener;
    unsigned received = 0;
    listener.SetHook([&received](unsigned message) {
        received = message;
        return true;
    });
    ASSERT_TRUE(listener.Listen());

    // A socket file left behind by a killed program.
    const std::string stale = folder.File("OnlyOneQuillet-999999");
    {
        QLocalServer dead;
        dead.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(dead.listen(QString::fromStdString(stale)));
        dead.close();
    }
    // QLocalServer::close removes its file; leave one behind as a crash would.
    WriteFile(stale, "");

    // The broadcast is synchronous: run it on another thread while this one
    // serves the listener.
    std::thread sender([]() { Platform::BroadcastMessage("OnlyOneQuillet"); });
    while (received == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    EXPECT_EQ(received, Platform::RegisterWindowMessage("OnlyOneQuillet"));
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(SingleInstanceTest, CloseRequestRunsTheCloseHandler)
{
    Platform::InstanceListener listener;
    bool closed = false;
    listener.SetCloseHandler([&closed]() { closed = true; });
    ASSERT_TRUE(listener.Listen());
    bool answered = false;
    std::thread sender([&answered]() { answered = Platform::RequestClose(static_cast<long>(::getpid())); });
    while (!closed)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(Platform::RequestClose(123456789L));
}

TEST_F(SingleInstanceTest, CloseHandlerMayRunAModalLoopWhileTheSenderHangsUp)
{
    // The close path asks about unsaved changes in a modal loop of its own;
    // the sender has its answer and hangs up meanwhile, and its socket is
    // freed inside that loop. Nothing may touch the socket afterwards.
    Platform::InstanceListener listener;
    std::atomic<bool> sent{false};
    bool handled = false;
    bool hungUp = false;
    listener.SetCloseHandler([&]() {
        QEventLoop modal;
        while (!(sent && listener.findChildren<QLocalSocket *>().isEmpty()))
            modal.processEvents(QEventLoop::AllEvents, 20);
        hungUp = listener.findChildren<QLocalSocket *>().isEmpty();
        handled = true;
    });
    ASSERT_TRUE(listener.Listen());
    bool answered = false;
    std::thread sender([&]() {
        answered = Platform::RequestClose(static_cast<long>(::getpid()));
        sent = true;
    });
    while (!(handled && sent))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    // A few more turns of the loop, where a stale socket would be used.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(hungUp);
}

} // namespace
