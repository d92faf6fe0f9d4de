#include "comm/CommunicationRun.h"

#include "ui_TMainForm.h"

#include "comm/CommWindow.h"
#include "comm/ScannerLink.h"
#include "comm/SerialPortDriver.h"
#include "files/ParamsAndFiles.h"
#include "platform/Dialogs.h"
#include "state/Capabilities.h"
#include "state/CycleFlags.h"
#include "variants/BuildVariant.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace {

const char ErrorCaption[] = "Error";

// The window is repainted at most this often during a wait.
constexpr std::int64_t RepaintIntervalMs = 100;

class ProgramCycleHost : public CycleHost {
public:
    void ShowProgress(int percent) override
    {
        if (const auto &show = ConnectedCommWindow().showProgress)
            show(percent);
    }
    void ShowStatus(const std::string &text) override
    {
        if (const auto &show = ConnectedCommWindow().showStatusText)
            show(text);
    }
    // During a cycle nothing of the window changes but the status bar:
    // painting the whole maximised window at every step cost more time than
    // the step's pause.
    void RepaintMainWindow() override
    {
        if (Ui::TMainForm *ui = ConnectedCommWindow().ui)
            ui->MainStatusBar->repaint();
    }
    SerialPort *OpenPort(int index) override { return OpenSerialPort(index, 9600, 'N', 8, 1); }
    void ShowErrorBox(const std::string &text) override { Platform::ShowMessageBox(text, ErrorCaption); }
    void CapabilitiesTaken(const CapabilitiesValues &values) override
    {
        StandardInterfacesLength = values.StandardInterfacesLength;
        CapabilitiesReceived = true;
    }
    std::vector<std::uint8_t> ImageToSend(const std::vector<std::uint8_t> &built) override
    {
        if (!ParamsAndFilesInstance)
            return built;
        ImageBytes image;
        ParamsAndFilesInstance->BuildParameterImage(static_cast<int>(CommunicationCycles.Settings.choice) + 1, &image);
        return image;
    }
};

ProgramCycleHost &Host()
{
    static ProgramCycleHost host;
    return host;
}

bool RunActive = false;

// While a run lets the window paint, what the person does with the mouse and
// the keyboard is thrown away: the window is not to be used before the run
// has ended. Everything else goes through, the window manager's request to
// close the window among it, which the window keeps for after the run.
class RunInputGuard : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

class PaintingLinkClock : public LinkClock {
public:
    std::int64_t NowMs() override { return SteadyClock().NowMs(); }
    void SleepMs(int milliseconds) override
    {
        SteadyClock().SleepMs(milliseconds);
        KeepPainted();
    }
    void Pause() override
    {
        SteadyClock().Pause();
        KeepPainted();
    }

private:
    void KeepPainted()
    {
        const std::int64_t now = NowMs();
        if (now - lastPaint_ < RepaintIntervalMs)
            return;
        lastPaint_ = now;
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return;
        // Input is taken from the window system and thrown away here rather
        // than left for later: left there, the window manager's close would
        // wait with it, and reach the window only under the run's closing
        // box, which drops it.
        RunInputGuard guard;
        application->installEventFilter(&guard);
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        application->removeEventFilter(&guard);
    }

    std::int64_t lastPaint_ = 0;
};

} // namespace

ScannerCycles CommunicationCycles(ScannerLink, Host(), ReadCycleActive);

ResponseTimeouts BuildResponseTimeouts()
{
    return {ThisBuild.normalResponseTimeout, ThisBuild.answerWindowResponseTimeout};
}

ResponseTimeouts (*CommunicationTimeouts)() = BuildResponseTimeouts;

CommunicationRunScope::CommunicationRunScope()
{
    RunActive = true;
}

CommunicationRunScope::~CommunicationRunScope()
{
    RunActive = false;
}

bool CommunicationRunning()
{
    return RunActive;
}

LinkClock &PaintingClock()
{
    static PaintingLinkClock clock;
    return clock;
}
