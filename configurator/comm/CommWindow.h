#pragma once

#include <functional>
#include <string>

namespace Ui {
class TMainForm;
}

// The main window's pieces that a communication run reports to: the
// progress bar and status text of the status bar, the status bar to
// repaint, the tool bar that takes the focus after a read, and the Standard
// Interfaces tab. The main window hands them over once at its creation, so
// that nothing here reaches up to the window's class.
struct CommWindowParts {
    Ui::TMainForm *ui = nullptr;
    std::function<void(int percent)> showProgress;
    std::function<void(const std::string &text)> showStatusText;
};

void ConnectCommWindow(const CommWindowParts &parts);
const CommWindowParts &ConnectedCommWindow();

// Tools > Communicate and Tools > View Log.
void CommunicateCommand();
void ViewLogCommand();
