#pragma once

#include <QObject>

#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

// One running copy of each program, and the request to a running copy to
// come to the front. A named lock file (flock) marks a running program; every
// running program listens on a local socket "OnlyOneQuillet-<pid>" in the same
// folder, which stands for its main window receiving messages.
namespace Platform {

// $XDG_RUNTIME_DIR, else a private folder of the user's own under /tmp:
// "/tmp/quillet-<user id>", mode 0700.
std::string RuntimeFolder();

// Where XDG_RUNTIME_DIR is unset or names no folder, sets it to the private
// folder above, so that Qt and the single-instance locks share it without a
// warning on every start. Call first thing, before the application object.
void ChooseRuntimeFolder();

// Takes the exclusive lock "<name>.lock"; true when this process now holds it.
// The lock lives until the process ends. The holder writes its process id
// into the file.
bool AcquireInstanceLock(const std::string &name);

// The process id written into "<name>.lock" by the program that holds it;
// 0 when the file names none.
long InstanceLockHolder(const std::string &name);

// The number of a registered message; the same name gives the same number
// in every process.
unsigned RegisterWindowMessage(const std::string &name);

// Sends the message to every listening program and waits for each answer.
// Sockets whose program is gone are removed. The program with the process id
// lastProcessId, if it listens, is sent the message after all others: each
// program that comes to the front for it covers those that came before.
void BroadcastMessage(const std::string &name, long lastProcessId = 0);

// Asks the program with this process id to close its main window; false when
// it does not listen.
bool RequestClose(long processId);

// The socket of this process. The hook sees every registered message that
// arrives (and says whether it handled it). A close request is answered at
// once and runs the close handler afterwards, from the event loop, so that
// the handler may ask its questions while the sender has long gone.
class InstanceListener : public QObject {
public:
    using MessageHook = std::function<bool(unsigned message)>;

    explicit InstanceListener(QObject *parent = nullptr);
    ~InstanceListener() override;

    bool Listen();
    void SetHook(MessageHook hook) { messageHook = std::move(hook); }
    void SetCloseHandler(std::function<void()> handler) { closeHandler = std::move(handler); }
    std::string SocketPath() const { return socketPath; }

private:
    void AcceptConnection();
    void ReadRequests(QLocalSocket *socket);

    QLocalServer *server = nullptr;
    std::string socketPath;
    MessageHook messageHook;
    std::function<void()> closeHandler;
};

} // namespace Platform
