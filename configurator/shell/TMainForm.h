#pragma once

#include "state/DisabledCodeTypes.h"

#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;

namespace Ui {
class TMainForm;
}

// The progress bar of status panel 1, as the corners were given: left and
// top are the far corner, right and bottom the near one.
struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class ProgressPanel;
struct SettingsPageControls;

// The main window. Every other part of the program reaches it through the
// global MainForm and uses its components directly.
class TMainForm : public QMainWindow {
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    Ui::TMainForm *ui;

    // Tool bar buttons, left to right.
    QToolButton *NewFileToolButton = nullptr;
    QToolButton *OpenFileToolButton = nullptr;
    QToolButton *SaveFileToolButton = nullptr;
    QToolButton *PrintToolButton = nullptr;
    QToolButton *CommunicateToolButton = nullptr;
    QToolButton *DeleteFileToolButton = nullptr;
    QToolButton *HelpToolButton = nullptr;
    QToolButton *ExitToolButton = nullptr;

    // The action panels' pop-up menu and the String edits' empty one.
    QMenu *ADFRulePanelPopUp = nullptr;
    QAction *ADFPanelPopUpEditEnter = nullptr;
    QAction *ADFPanelPopUpCopy = nullptr;
    QAction *ADFPanelPopUpPaste = nullptr;
    QAction *ADFPanelPopUpInsert = nullptr;
    QAction *ADFPanelPopUpDelete = nullptr;
    QMenu *ADFRuleStringEditPopUp = nullptr;

    // Status bar panels: 0 status text, 1 progress bar, 2 and 3 ADF budget.
    void SetStatusPanelText(int panel, const std::string &text);
    std::string StatusPanelText(int panel) const;
    QWidget *StatusPanel(int panel) const;

    void ShowProgress(int percent);
    void MainStatusBarDrawPanel();
    void ResetFileInfo();
    bool AppHook(unsigned message);
    // Another program (the launcher, over the instance socket) asks the
    // window to close.
    void CloseOnRequest();

    // Right after the form is set up: what this build has in place of the
    // form's controls (the Standard Interfaces page, the Simulator item).
    void ArrangeForThisBuild();

    // Event handlers.
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void FormResize();
    void FormKeyDown(int key);
    bool FormClose();
    void HelpToolButtonClick();
    void HelpTopicsMenuItemClick();
    void QuickStartupInstructions1Click();
    void QuickStartupBitBtnClick();
    void NQuilletOverview1Click();
    void OverViewBitBtnClick();
    void NewMenuItemClick();
    void OpenMenuItemClick();
    void ClearMenuItemClick();
    void DeleteMenuItemClick();
    void SaveMenuItemClick();
    void SaveAsMenuItemClick();
    void PrintMenuItemClick();
    void CommunicateMenuItemClick();
    void ViewLogMenuItemClick();
    void AboutMenuItemClick();
    void ExitMenuItemClick();
    void FileInfoMenuItemClick();
    void ADFRulesMenuItemClick();
    void AddRuleMenuItemClick();
    void DeleteRuleMenuItemClick();
    void SwapRuleMenuItemClick();
    void ADFRulePageControlChange();
    void SimulatorMenuItemClick();
    void ComOptionsMenuItemClick();
    void SymbologiesMenuItemClick();
    void OtherSettingsMenuItemClick();
    void MainPageControlChange();
    void NotesMemoChange();
    void IBMWedgeTTComboBoxClick();

    // The three settings tabs' page controls, for the page builder.
    SettingsPageControls SettingsPages();

    // The tool bar's indent in front of its eight buttons.
    int ToolBarIndent() const { return toolBarIndent; }
    bool FirstActivationDone() const { return activated; }

    // The number the message "OnlyOneQuillet" was registered under.
    unsigned OnlyOneQuilletMessage = 0;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // None: the window has no menu for its tool bar and menu bar, and Qt's
    // own would offer to hide the tool bar with no way to bring it back.
    QMenu *createPopupMenu() override;

private:
    void CreateToolBar();
    void CreateStatusBar();
    void LayOutStatusPanels();
    void CreatePopUpMenus();
    void ConnectHandlers();
    void SelectPage(QWidget *page, bool adfEditEnabled);
    void CollectDisabledCodeTypes();
    void SetMainTabPictures();
    // Maximised, as the window manager does it where there is one; where
    // there is none the window fills the screen itself.
    void Maximise();
    // Makes the first shown page current where the current one is hidden.
    static void ShowFirstVisiblePage(QTabWidget *pageControl);

    QWidget *toolBarSpacer = nullptr;
    int toolBarIndent = 0;
    QLabel *statusPanels[4] = {};
    ProgressPanel *progressPanel = nullptr;
    bool activated = false;
    bool activationPosted = false;
    // After a failed page build the program ends without the save question:
    // a half-built configuration must not be saved.
    bool closeWithoutQuestion = false;
    // A close request waits for the open box or dialog to close.
    bool closeRequestWaiting = false;
};

extern TMainForm *MainForm;

extern TRect ProgressRect;
extern bool IsWin9xPlatform;
extern bool IsNTPlatform;

// The platform id a Windows system would report: Linux counts as NT.
constexpr int PlatformId = 2;
