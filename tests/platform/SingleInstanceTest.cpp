#include "platform/SingleInstance.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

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

} // namespace
