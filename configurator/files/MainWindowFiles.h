#pragma once

#include <functional>
#include <string>

class QMainWindow;
class QToolButton;

namespace Ui {
class TMainForm;
}

// The main window's pieces that the file commands, the dialogs and the
// configuration file read and change. The main window hands them over once
// at its creation, so that nothing here reaches up to the window's class.
struct MainWindowParts {
    QMainWindow *window = nullptr;
    Ui::TMainForm *ui = nullptr;
    QToolButton *deleteFileToolButton = nullptr;
    // The File Info tab of a configuration without a file.
    std::function<void()> resetFileInfo;
};

void ConnectMainWindowParts(const MainWindowParts &parts);
const MainWindowParts &ConnectedMainWindow();

// The configuration's name as the File Info tab shows it.
std::string ConfigurationName();
// Shows the name in the File Info tab and the caption "Quillet " + product +
// " - " + name + ".dat".
void ShowConfigurationName(const std::string &name);
// The caption without a file name.
std::string PlainCaption();
void SetDeleteCommandsEnabled(bool enabled);
void FocusMainToolBar();

// What the New dialog's OK does: every element to its default, the File
// Info tab reset, one blank ADF Rule 1, the configuration unsaved under the
// new name. Nothing is written to disk.
void StartNewConfiguration(const std::string &name);
