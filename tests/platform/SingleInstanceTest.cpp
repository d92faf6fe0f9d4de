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
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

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

TEST_F(SingleInstanceTest, TheLockHolderIsNamedInItsLockFile)
{
    EXPECT_EQ(Platform::InstanceLockHolder("OneQuilletAllowed"), 0); // no file yet
    ASSERT_TRUE(Platform::AcquireInstanceLock("OneQuilletAllowed"));
    EXPECT_EQ(Platform::InstanceLockHolder("OneQuilletAllowed"), static_cast<long>(::getpid()));
    // A refused second start writes nothing over the holder's id.
    ASSERT_FALSE(Platform::AcquireInstanceLock("OneQuilletAllowed"));
    EXPECT_EQ(Platform::InstanceLockHolder("OneQuilletAllowed"), static_cast<long>(::getpid()));
    for (const char *bytes : {"", "x12\n", "-5\n"}) {
        WriteFile(folder.File("OneMirelAllowed.lock"), bytes);
        EXPECT_EQ(Platform::InstanceLockHolder("OneMirelAllowed"), 0) << bytes;
    }
}

// The process id the broadcast is to ask last, and the order in which the
// listeners 100, 200 and 300 are asked.
struct BroadcastOrder {
    long last;
    std::vector<int> expected;
};

TEST_F(SingleInstanceTest, BroadcastAsksTheNamedProgramLast)
{
    const BroadcastOrder rows[] = {
        {0, {100, 200, 300}},   // none named: the folder's order
        {100, {200, 300, 100}}, // the first of the folder's order moves to the end
        {200, {100, 300, 200}},
        {400, {100, 200, 300}}, // a program that does not listen changes nothing
    };
    for (const BroadcastOrder &row : rows) {
        std::vector<int> asked;
        std::vector<std::unique_ptr<QLocalServer>> servers;
        for (int processId : {100, 200, 300}) {
            auto server = std::make_unique<QLocalServer>();
            ASSERT_TRUE(
                server->listen(QString::fromStdString(folder.File("OnlyOneQuillet-" + std::to_string(processId)))));
            QLocalServer *raw = server.get();
            QObject::connect(raw, &QLocalServer::newConnection, [raw, processId, &asked]() {
                QLocalSocket *socket = raw->nextPendingConnection();
                QObject::connect(socket, &QLocalSocket::readyRead, [socket, processId, &asked]() {
                    if (!socket->canReadLine())
                        return;
                    socket->readLine();
                    asked.push_back(processId);
                    socket->write("OK\n");
                    socket->flush();
                });
            });
            servers.push_back(std::move(server));
        }
        // Synchronous: sent from another thread while this one answers.
        std::atomic<bool> done{false};
        std::thread sender([&row, &done]() {
            Platform::BroadcastMessage("OnlyOneQuillet", row.last);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        sender.join();
        EXPECT_EQ(asked, row.expected) << row.last;
    }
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
