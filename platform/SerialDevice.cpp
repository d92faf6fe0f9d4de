/*
 * Drives a serial port through one non-blocking termios descriptor, fd_, which Open sets and Close
 * clears; every other call returns -EBADF while it is closed. Open puts the port in raw mode,
 * locks it, and records in modemLines_ whether the modem ioctls work. When they do not, SetRts
 * keeps the line in rts_ and ModemLines makes up CTS and DSR from it. Configure and the flow
 * setters each read the current termios settings, change only their own bits and write them back.
 * Failures come back as negated errno values from Errno.
 */
#include "platform/SerialDevice.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace Platform {

namespace {

// Falls back to -EIO when errno is 0, so a failed call can never read as the success value 0.
int Errno()
{
    return errno ? -errno : -EIO;
}

// Only these rates map to a speed. Any other rate, such as 14400, gives B0, which Configure
// rejects with -EINVAL.
speed_t SpeedOf(long baudRate)
{
    switch (baudRate) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

SerialDevice::~SerialDevice()
{
    Close();
}

std::string SerialDevice::DevicePath(int index)
{
    const std::string variable = "QUILLET_COM" + std::to_string(index + 1);
    if (const char *path = std::getenv(variable.c_str()); path && *path)
        return path;
    return "/dev/ttyS" + std::to_string(index);
}

int SerialDevice::Open(const std::string &path)
{
    // Closing first drops DTR and RTS on a port that is still open before another one is taken.
    Close();
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Errno();
    // Another program holding the port makes the open fail as "in use".
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The lock is non-blocking, so a port locked elsewhere fails at once as -EBUSY instead of
        // waiting.
        const int error = errno == EWOULDBLOCK ? -EBUSY : Errno();
        ::close(fd);
        return error;
    }
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        const int error = Errno();
        ::close(fd);
        return error;
    }
    ::ioctl(fd, TIOCEXCL);
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With both at 0, read returns whatever is waiting, or nothing, and never waits for a byte
    // count or a timer.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        const int error = Errno();
        ::close(fd);
        return error;
    }
    // Set before SetDtr and SetRts run, because both return -EBADF while fd_ is negative.
    fd_ = fd;
    int lines = 0;
    // If TIOCMGET fails here (as on a pseudo-terminal), the modem lines are simulated from then
    // on.
    modemLines_ = ::ioctl(fd_, TIOCMGET, &lines) == 0;
    // DTR and RTS enabled at open, as the line stands before the handshake.
    SetDtr(true);
    SetRts(true);
    return 0;
}

int SerialDevice::Close()
{
    if (fd_ < 0)
        return 0;
    // The lines are dropped while the descriptor is still valid; after close the setters would
    // only return -EBADF.
    SetDtr(false);
    SetRts(false);
    ::ioctl(fd_, TIOCNXCL);
    const int result = ::close(fd_);
    fd_ = -1;
    // fd_ is already -1, so an interrupted close is reported as success.
    return result == 0 || errno == EINTR ? 0 : Errno();
}

int SerialDevice::Configure(long baudRate, char parity, int dataBits, int stopBits)
{
    if (fd_ < 0)
        return -EBADF;
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0)
        return Errno();
    const speed_t speed = SpeedOf(baudRate);
    if (speed == B0)
        return -EINVAL;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    // Size, parity and stop bits are cleared first, so the settings of an earlier call do not mix
    // with these.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CMSPAR
    settings.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
    switch (dataBits) {
    case 5:
        settings.c_cflag |= CS5;
        break;
    case 6:
        settings.c_cflag |= CS6;
        break;
    case 7:
        settings.c_cflag |= CS7;
        break;
    // Any count other than 5, 6 or 7 gives 8 data bits; for example, 9 gives CS8.
    default:
        settings.c_cflag |= CS8;
        break;
    }
    switch (parity) {
    case 'E':
        settings.c_cflag |= PARENB;
        break;
    case 'O':
        settings.c_cflag |= PARENB | PARODD;
        break;
#ifdef CMSPAR
    case 'M':
        settings.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 'S':
        settings.c_cflag |= PARENB | CMSPAR;
        break;
#endif
    // N, or any unknown letter, means no parity. Without CMSPAR, M and S also end up here.
    default:
        break;
    }
    // Any value other than 2 gives one stop bit.
    if (stopBits == 2)
        settings.c_cflag |= CSTOPB;
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0)
        return Errno();
    // The values are stored only after the system has accepted them, so the dump shows the
    // settings in force.
    baudRate_ = baudRate;
    parity_ = parity;
    dataBits_ = dataBits;
    stopBits_ = stopBits;
    return 0;
}

int SerialDevice::SetSoftwareFlow(bool on)
{
    termios settings{};
    if (fd_ < 0 || ::tcgetattr(fd_, &settings) != 0)
        return fd_ < 0 ? -EBADF : Errno();
    if (on)
        settings.c_iflag |= IXON | IXOFF;
    else
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    return ::tcsetattr(fd_, TCSANOW, &settings) == 0 ? 0 : Errno();
}

int SerialDevice::SetHardwareFlow(bool on)
{
    termios settings{};
    if (fd_ < 0 || ::tcgetattr(fd_, &settings) != 0)
        return fd_ < 0 ? -EBADF : Errno();
    if (on)
        settings.c_cflag |= CRTSCTS;
    else
        settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    return ::tcsetattr(fd_, TCSANOW, &settings) == 0 ? 0 : Errno();
}

int SerialDevice::SetRts(bool on)
{
    if (fd_ < 0)
        return -EBADF;
    // Stored before the modem-line check, so ModemLines can mirror CTS from it even on a device
    // without lines.
    rts_ = on;
    if (!modemLines_)
        return 0;
    int bits = TIOCM_RTS;
    return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : Errno();
}

int SerialDevice::SetDtr(bool on)
{
    if (fd_ < 0)
        return -EBADF;
    if (!modemLines_)
        return 0;
    int bits = TIOCM_DTR;
    return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : Errno();
}

int SerialDevice::ModemLines()
{
    if (fd_ < 0)
        return -EBADF;
    int lines = 0;
    // For example, with no modem lines and rts_ true, the result is LineCts | LineDsr, which is
    // 0x3.
    if (!modemLines_) {
        // Nothing at the other end can answer our RTS: let CTS follow it.
        lines = TIOCM_DSR;
        if (rts_)
            lines |= TIOCM_CTS;
    } else if (::ioctl(fd_, TIOCMGET, &lines) != 0) {
        return Errno();
    }
    int result = 0;
    if (lines & TIOCM_CTS)
        result |= LineCts;
    if (lines & TIOCM_DSR)
        result |= LineDsr;
    if (lines & TIOCM_RI)
        result |= LineRing;
    if (lines & TIOCM_CD)
        result |= LineCarrier;
    return result;
}

long SerialDevice::InputCount()
{
    int count = 0;
    if (fd_ < 0)
        return -EBADF;
    return ::ioctl(fd_, FIONREAD, &count) == 0 ? count : Errno();
}

long SerialDevice::OutputCount()
{
    int count = 0;
    if (fd_ < 0)
        return -EBADF;
    return ::ioctl(fd_, TIOCOUTQ, &count) == 0 ? count : Errno();
}

int SerialDevice::WaitReadable(int timeoutMs)
{
    if (fd_ < 0)
        return -EBADF;
    pollfd ready{fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, timeoutMs);
    // An interrupted wait is reported like a time-out.
    if (polled < 0)
        return errno == EINTR ? 0 : Errno();
    if (polled == 0)
        return 0;
    if (ready.revents & POLLIN)
        return 1;
    // A hang-up or error wakes poll at once without input: wait out the time
    // instead, so that a caller's loop does not spin.
    ::poll(nullptr, 0, timeoutMs);
    return 0;
}

long SerialDevice::Read(void *buffer, long count)
{
    if (fd_ < 0)
        return -EBADF;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(count));
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        // The descriptor is non-blocking, so an empty input queue shows up as EAGAIN and is
        // reported as 0 bytes.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return Errno();
    }
}

long SerialDevice::Write(const void *data, long count, int timeoutMs, int *errorOut)
{
    if (errorOut)
        *errorOut = 0;
    if (fd_ < 0) {
        if (errorOut)
            *errorOut = -EBADF;
        return 0;
    }
    const auto *bytes = static_cast<const unsigned char *>(data);
    long written = 0;
    // A write of 0 bytes, or EAGAIN, falls through to the poll below. Since each wait may last
    // timeoutMs, a long buffer can take several time-outs in all.
    while (written < count) {
        const ssize_t sent = ::write(fd_, bytes + written, static_cast<size_t>(count - written));
        if (sent > 0) {
            written += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (errorOut)
                *errorOut = Errno();
            break;
        }
        pollfd ready{fd_, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        // A time-out gives -ETIMEDOUT and a poll failure its errno; an error or hang-up on the
        // port gives -EIO. The bytes already sent are still counted in the result.
        if (polled <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            if (errorOut)
                *errorOut = polled == 0 ? -ETIMEDOUT : polled < 0 ? Errno() : -EIO;
            break;
        }
    }
    return written;
}

int SerialDevice::DiscardOutput()
{
    if (fd_ < 0)
        return -EBADF;
    return ::tcflush(fd_, TCOFLUSH) == 0 ? 0 : Errno();
}

int SerialDevice::DiscardInput()
{
    if (fd_ < 0)
        return -EBADF;
    return ::tcflush(fd_, TCIFLUSH) == 0 ? 0 : Errno();
}

int SerialDevice::Break(bool on)
{
    if (fd_ < 0)
        return -EBADF;
    // A break started with on stays on the line until a call with false clears it.
    return ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : Errno();
}

} // namespace Platform
