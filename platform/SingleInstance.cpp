#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

const char SocketPrefix[] = "OnlyOneQuillet-";
const char CloseRequest[] = "WM_CLOSE";
constexpr int AnswerWaitMs = 3000;

std::string SocketPathFor(long processId)
{
    return RuntimeFolder() + "/" + SocketPrefix + std::to_string(processId);
}

std::string LockPathFor(const std::string &name)
{
    return RuntimeFolder() + "/" + name + ".lock";
}

// Sends one line and waits for the answer; false when nobody listens.
bool SendLine(const std::string &path, const std::string &line, bool removeWhenDead)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(AnswerWaitMs)) {
        if (removeWhenDead && (socket.error() == QLocalSocket::ConnectionRefusedError ||
                               socket.error() == QLocalSocket::ServerNotFoundError))
            ::unlink(path.c_str());
        return false;
    }
    socket.write((line + "\n").c_str());
    socket.flush();
    socket.waitForBytesWritten(AnswerWaitMs);
    // The answer makes the send synchronous: the receiver has handled it.
    while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine())
        if (!socket.waitForReadyRead(AnswerWaitMs))
            break;
    socket.disconnectFromServer();
    return true;
}

} // namespace

std::string RuntimeFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && QDir(QString::fromLocal8Bit(runtime)).exists())
        return runtime;
    std::string folder = "/tmp/quillet-" + std::to_string(static_cast<long>(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "/tmp";
    struct stat info {};
    // Only a folder of our own, not one somebody else put there.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return "/tmp";
    return folder;
}

void ChooseRuntimeFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && QDir(QString::fromLocal8Bit(runtime)).exists())
        return;
    const std::string folder = RuntimeFolder();
    // The shared /tmp, where no private folder could be made, is not one
    // to hand to Qt.
    if (folder != "/tmp")
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

bool AcquireInstanceLock(const std::string &name)
{
    const std::string path = LockPathFor(name);
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return true; // no lock to be had: run rather than refuse to start
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    // Whom a second start asks last to come to the front. Only the holder
    // writes, so a reader finds this id or, in the moment before it is
    // written, nothing or the id of an earlier holder.
    const std::string processId = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(descriptor, 0) == 0) {
        // A failed write leaves no id, and the broadcast its plain order.
        const ssize_t written = ::write(descriptor, processId.data(), processId.size());
        static_cast<void>(written);
    }
    // Kept open on purpose: the system frees the lock when the process ends.
    return true;
}

unsigned RegisterWindowMessage(const std::string &name)
{
    // Registered messages live in 0xC000 to 0xFFFF; a stable hash keeps the
    // number equal across processes.
    unsigned hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return 0xC000u + (hash % 0x4000u);
}

long InstanceLockHolder(const std::string &name)
{
    QFile file(QString::fromStdString(LockPathFor(name)));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool number = false;
    const long processId = file.read(32).trimmed().toLong(&number);
    return number && processId > 0 ? processId : 0;
}

void BroadcastMessage(const std::string &name, long lastProcessId)
{
    QDir folder(QString::fromStdString(RuntimeFolder()));
    QStringList entries =
        folder.entryList(QStringList{QString::fromLatin1(SocketPrefix) + "*"}, QDir::System | QDir::Files);
    if (lastProcessId > 0) {
        const QString last = QString::fromLatin1(SocketPrefix) + QString::number(lastProcessId);
        if (entries.removeAll(last) > 0)
            entries.append(last);
    }
    for (const QString &entry : entries)
        SendLine(folder.filePath(entry).toStdString(), name, true);
}

bool RequestClose(long processId)
{
    return SendLine(SocketPathFor(processId), CloseRequest, false);
}

InstanceListener::InstanceListener(QObject *parent) : QObject(parent) {}

InstanceListener::~InstanceListener()
{
    if (server) {
        server->close();
        ::unlink(socketPath.c_str());
    }
}

bool InstanceListener::Listen()
{
    socketPath = SocketPathFor(::getpid());
    // A socket file of an earlier process with the same id is stale.
    ::unlink(socketPath.c_str());
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &InstanceListener::AcceptConnection);
    return server->listen(QString::fromStdString(socketPath));
}

void InstanceListener::AcceptConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { ReadRequests(socket); });
    }
}

void InstanceListener::ReadRequests(QLocalSocket *socket)
{
    // A handler may run an event loop of its own (a modal question); the
    // sender may hang up meanwhile and its socket be freed there.
    const QPointer<QLocalSocket> guard(socket);
    while (guard && guard->canReadLine()) {
        const std::string line = guard->readLine().trimmed().toStdString();
        if (line == CloseRequest) {
            // Answered at once, and the close path runs later from the main
            // loop: the sender never waits on the save question.
            guard->write("OK\n");
            guard->flush();
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    if (closeHandler)
                        closeHandler();
                },
                Qt::QueuedConnection);
            continue;
        }
        if (messageHook)
            messageHook(RegisterWindowMessage(line));
        if (!guard)
            return;
        guard->write("OK\n");
        guard->flush();
    }
}

} // namespace Platform
