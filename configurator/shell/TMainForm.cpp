#include "shell/TMainForm.h"

#include "ui_TMainForm.h"

#include "adf/ADFRuleCommands.h"
#include "adf/ADFRulesGlue.h"
#include "comm/CommWindow.h"
#include "comm/CommunicationRun.h"
#include "elements/BaseClass.h"
#include "elements/Block.h"
#include "elements/ControlList.h"
#include "files/FileCommands.h"
#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/SingleInstance.h"
#include "platform/Win1252.h"
#include "platform/WindowManager.h"
#include "print/PrintMainWindow.h"
#include "print/TPrintForm.h"
#include "shell/CorvaneScan.h"
#include "shell/MainWindowPictures.h"
#include "shell/TAboutDialogForm.h"
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"
#include "stylesheet/Interpreter.h"
#include "variants/BuildVariant.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <new>
#include <utility>

TMainForm *MainForm = nullptr;
TRect ProgressRect;
bool IsWin9xPlatform = false;
bool IsNTPlatform = false;

namespace {

const char OnlyOneQuilletName[] = "OnlyOneQuillet";
const char CaptionPrefix[] = "Quillet ";
const char HelpFileName[] = "QUILLET.HLP";
const char ErrorCaption[] = "Error";
const char NotBuiltMessage[] = "Not able to build dynamic GUI.";
const char NoMemoryMessage[] = "Not enough memory";
const char CodeTypesCaption[] = "Code Types";

// Help contexts of the main tabs and the help commands.
constexpr int HelpContextFileInfo = 23;
constexpr int HelpContextComOptions = 22;
constexpr int HelpContextSymbologies = 26;
constexpr int HelpContextADFRules = 21;
constexpr int HelpContextOtherSettings = 24;
constexpr int HelpContextTopics = 1;
constexpr int HelpContextOverview = 2;
constexpr int HelpContextQuickStartup = 3;

constexpr int ToolButtonWidth = 47;
constexpr int ToolButtonHeight = 46;
constexpr int ToolButtonCount = 8;
// Tool button pictures 37 x 40, main tabs 40 high (the build's width) with
// 35 x 35 pictures.
const QSize ToolButtonPictureSize(37, 40);
const QSize MainTabPictureSize(35, 35);
constexpr int MainTabHeight = 40;
// Between a tab's edges and its picture and caption; a picture fills its
// 35 x 35 square but for a margin, so that it never touches the edges of a
// tab that is not raised as the current one.
constexpr int MainTabSideMargin = 4;
constexpr int MainTabEndMargin = 2;
constexpr int MainTabPictureMargin = 3;
// How long the first activation waits for the window manager to maximise.
constexpr int MaximiseWaitMs = 2000;
constexpr int MaximisedFrameAllowance = 40;
constexpr int StatusBarHeight = 24;
constexpr int StatusPanelWidths[4] = {280, 150, 320, 150};

// The full width of the progress bar at 100 per cent and where it starts.
constexpr int ProgressFullWidth = 144;
constexpr int ProgressOriginX = 284;
constexpr int ProgressTop = 22;
constexpr int ProgressBottom = 4;

} // namespace

// Panel 1 of the status bar: paints the stored progress rectangle.
class ProgressPanel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        // The rectangle is kept in the status bar's coordinates; filled
        // normalised, both ends included: x 285..284+w, y 5..22.
        const int left = std::min(ProgressRect.left, ProgressRect.right) + 1;
        const int right = std::max(ProgressRect.left, ProgressRect.right);
        const int top = std::min(ProgressRect.top, ProgressRect.bottom) + 1;
        const int bottom = std::max(ProgressRect.top, ProgressRect.bottom);
        if (right < left || bottom < top)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(left, top) - pos(), QPoint(right, bottom) - pos()),
                         palette().color(QPalette::Highlight));
    }
};

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), ui(new Ui::TMainForm)
{
    ui->setupUi(this);
    ArrangeForThisBuild();
    CreateToolBar();
    CreateStatusBar();
    CreatePopUpMenus();
    ConnectMainWindowParts({this, ui, DeleteFileToolButton, [this] { ResetFileInfo(); }});
    ConnectCommWindow({ui, [this](int percent) { ShowProgress(percent); },
                       [this](const std::string &text) {
                           SetStatusPanelText(0, text);
                           statusPanels[0]->repaint();
                       }});
    ui->ADFEditMenuItem->menuAction()->setEnabled(false);
    // On the tab bar alone: a style sheet higher up would stop the pages
    // built later from inheriting the window's font.
    // The tab keeps its width and height; its picture and caption stand a
    // margin inside its edges.
    ui->MainPageControl->tabBar()->setStyleSheet(
        QString("QTabBar::tab { min-width: %1px; max-width: %1px; min-height: %2px; max-height: %2px;"
                " padding: %3px %4px; }")
            .arg(ThisBuild.mainTabWidth - 2 * MainTabSideMargin)
            .arg(MainTabHeight - 2 * MainTabEndMargin)
            .arg(MainTabEndMargin)
            .arg(MainTabSideMargin));
    SetMainTabPictures();
    // The File Info captions look like the settings blocks' titles: bold on
    // the tool-tip colour.
    for (QLabel *caption : {ui->FileNamePanel, ui->DatePanel, ui->NotesPanel})
        caption->setBackgroundRole(QPalette::ToolTipBase);
    ui->DateTimePicker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // The file name and the date are shown, never edited here: disabled,
    // they still read as clearly as the settings' captions.
    ShowDisabledLegibly(ui->FileNameEdit);
    ShowDisabledLegibly(ui->DateTimePicker);
    // The picker's own edit takes the focus for it, and a screen reader
    // stops there too: it says the date's name there as well.
    if (auto *dateEdit = ui->DateTimePicker->findChild<QLineEdit *>())
        dateEdit->setAccessibleName("Date");
    ui->FileInfoScrollBox->installEventFilter(this);
    qApp->installEventFilter(this);
    ConnectHandlers();
    BuildStandardInterfacesBlocks(*ui);
    ConnectStandardInterfacesClicks(*ui, this, [this] { IBMWedgeTTComboBoxClick(); });
    ConnectADFStatusPanels([this](int panel, const std::string &text) { SetStatusPanelText(panel, text); });
    ConnectADFRulePages({this, ui->ADFRulePageControl, ADFRulePanelPopUp, ADFPanelPopUpEditEnter, ADFPanelPopUpCopy,
                         ADFPanelPopUpPaste, ADFPanelPopUpInsert, ADFPanelPopUpDelete, ADFRuleStringEditPopUp});
    FormCreate();
}

TMainForm::~TMainForm()
{
    DisconnectADFFromWindow();
    FormDestroy();
    delete ui;
}

void TMainForm::CreateToolBar()
{
    toolBarSpacer = new QWidget(ui->MainToolBar);
    ui->MainToolBar->addWidget(toolBarSpacer);
    struct ToolButtonEntry {
        QToolButton **button;
        const char *name;
        const char *hint;
        QStyle::StandardPixmap icon;
    };
    const ToolButtonEntry buttons[ToolButtonCount] = {
        {&NewFileToolButton, "NewFileToolButton", "New file", QStyle::SP_FileIcon},
        {&OpenFileToolButton, "OpenFileToolButton", "Open file", QStyle::SP_DialogOpenButton},
        {&SaveFileToolButton, "SaveFileToolButton", "Save file", QStyle::SP_DialogSaveButton},
        {&PrintToolButton, "PrintToolButton", "Print", QStyle::SP_FileDialogDetailedView},
        {&CommunicateToolButton, "CommunicateToolButton", "Communicate", QStyle::SP_DriveNetIcon},
        {&DeleteFileToolButton, "DeleteFileToolButton", "Delete file", QStyle::SP_TrashIcon},
        {&HelpToolButton, "HelpToolButton", "Help", QStyle::SP_DialogHelpButton},
        {&ExitToolButton, "ExitToolButton", "Exit", QStyle::SP_DialogCloseButton},
    };
    for (const ToolButtonEntry &entry : buttons) {
        auto *button = new QToolButton(ui->MainToolBar);
        button->setObjectName(entry.name);
        button->setToolTip(entry.hint);
        // The picture is all the button shows; a screen reader says its hint.
        button->setAccessibleName(entry.hint);
        button->setIcon(entry.button == &NewFileToolButton
                            ? NewFilePicture(ToolButtonPictureSize)
                            : StandardPicture(style(), entry.icon, ToolButtonPictureSize));
        button->setIconSize(ToolButtonPictureSize);
        button->setFixedSize(ToolButtonWidth, ToolButtonHeight);
        // Tool buttons take no keyboard focus: the focus stays in the page.
        button->setFocusPolicy(Qt::NoFocus);
        ui->MainToolBar->addWidget(button);
        *entry.button = button;
    }
    DeleteFileToolButton->setEnabled(false);
    ui->MainToolBar->setFixedHeight(50);
}

void TMainForm::SetMainTabPictures()
{
    // One picture a tab, in the tab order File Info, Com Options,
    // Symbologies, ADF Rules, Other Settings.
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_FileDialogInfoView, QStyle::SP_ComputerIcon,
                                               QStyle::SP_FileDialogListView, QStyle::SP_FileDialogContentsView,
                                               QStyle::SP_FileDialogDetailedView};
    ui->MainPageControl->setIconSize(MainTabPictureSize);
    for (int tab = 0; tab < ui->MainPageControl->count() && tab < 5; ++tab)
        ui->MainPageControl->setTabIcon(
            tab, StandardPicture(style(), pictures[tab], MainTabPictureSize, MainTabPictureMargin));
}

void TMainForm::CreateStatusBar()
{
    ui->MainStatusBar->setFixedHeight(StatusBarHeight);
    int x = 0;
    for (int panel = 0; panel < 4; ++panel) {
        QLabel *label =
            panel == 1 ? (progressPanel = new ProgressPanel(ui->MainStatusBar)) : new QLabel(ui->MainStatusBar);
        label->setObjectName(QString("MainStatusBarPanel%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setGeometry(x, 0, StatusPanelWidths[panel], StatusBarHeight);
        x += StatusPanelWidths[panel];
        statusPanels[panel] = label;
    }
    statusPanels[0]->setText("Ready");
    ui->MainStatusBar->installEventFilter(this);
}

void TMainForm::LayOutStatusPanels()
{
    // The last panel of a status bar reaches to the bar's right edge, so the
    // ADF buffer text is never cut off at its design width.
    QLabel *last = statusPanels[3];
    last->resize(std::max(StatusPanelWidths[3], ui->MainStatusBar->width() - last->x()), StatusBarHeight);
}

void TMainForm::CreatePopUpMenus()
{
    ADFRulePanelPopUp = new QMenu(this);
    ADFRulePanelPopUp->setObjectName("ADFRulePanelPopUp");
    auto addItem = [this](const char *name, const char *caption) {
        QAction *action = ADFRulePanelPopUp->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    ADFPanelPopUpEditEnter = addItem("ADFPanelPopUpEditEnter", "Edit");
    ADFRulePanelPopUp->addSeparator();
    ADFPanelPopUpCopy = addItem("ADFPanelPopUpCopy", "Copy");
    ADFPanelPopUpPaste = addItem("ADFPanelPopUpPaste", "Paste");
    ADFPanelPopUpInsert = addItem("ADFPanelPopUpInsert", "Insert");
    ADFRulePanelPopUp->addSeparator();
    ADFPanelPopUpDelete = addItem("ADFPanelPopUpDelete", "Delete");
    ADFRuleStringEditPopUp = new QMenu(this);
    ADFRuleStringEditPopUp->setObjectName("ADFRuleStringEditPopUp");
}

void TMainForm::ConnectHandlers()
{
    connect(ui->NewMenuItem, &QAction::triggered, this, &TMainForm::NewMenuItemClick);
    connect(NewFileToolButton, &QToolButton::clicked, this, &TMainForm::NewMenuItemClick);
    connect(ui->OpenMenuItem, &QAction::triggered, this, &TMainForm::OpenMenuItemClick);
    connect(OpenFileToolButton, &QToolButton::clicked, this, &TMainForm::OpenMenuItemClick);
    connect(ui->ClearMenuItem, &QAction::triggered, this, &TMainForm::ClearMenuItemClick);
    connect(ui->DeleteMenuItem, &QAction::triggered, this, &TMainForm::DeleteMenuItemClick);
    connect(DeleteFileToolButton, &QToolButton::clicked, this, &TMainForm::DeleteMenuItemClick);
    connect(ui->SaveMenuItem, &QAction::triggered, this, &TMainForm::SaveMenuItemClick);
    connect(SaveFileToolButton, &QToolButton::clicked, this, &TMainForm::SaveMenuItemClick);
    connect(ui->SaveAsMenuItem, &QAction::triggered, this, &TMainForm::SaveAsMenuItemClick);
    connect(ui->PrintMenuItem, &QAction::triggered, this, &TMainForm::PrintMenuItemClick);
    connect(PrintToolButton, &QToolButton::clicked, this, &TMainForm::PrintMenuItemClick);
    connect(ui->CommunicateMenuItem, &QAction::triggered, this, &TMainForm::CommunicateMenuItemClick);
    connect(CommunicateToolButton, &QToolButton::clicked, this, &TMainForm::CommunicateMenuItemClick);
    connect(ui->ViewLogMenuItem, &QAction::triggered, this, &TMainForm::ViewLogMenuItemClick);
    connect(ui->AboutMenuItem, &QAction::triggered, this, &TMainForm::AboutMenuItemClick);
    connect(ui->ExitMenuItem, &QAction::triggered, this, &TMainForm::ExitMenuItemClick);
    connect(ExitToolButton, &QToolButton::clicked, this, &TMainForm::ExitMenuItemClick);
    connect(ui->FileInfoMenuItem, &QAction::triggered, this, &TMainForm::FileInfoMenuItemClick);
    connect(ui->ADFRulesMenuItem, &QAction::triggered, this, &TMainForm::ADFRulesMenuItemClick);
    connect(ui->AddRuleMenuItem, &QAction::triggered, this, &TMainForm::AddRuleMenuItemClick);
    connect(ui->DeleteRuleMenuItem, &QAction::triggered, this, &TMainForm::DeleteRuleMenuItemClick);
    connect(ui->SwapRuleMenuItem, &QAction::triggered, this, &TMainForm::SwapRuleMenuItemClick);
    connect(ui->ADFRulePageControl, &QTabWidget::currentChanged, this, &TMainForm::ADFRulePageControlChange);
    if (ui->SimulatorMenuItem)
        connect(ui->SimulatorMenuItem, &QAction::triggered, this, &TMainForm::SimulatorMenuItemClick);
    connect(ui->ComOptionsMenuItem, &QAction::triggered, this, &TMainForm::ComOptionsMenuItemClick);
    connect(ui->SymbologiesMenuItem, &QAction::triggered, this, &TMainForm::SymbologiesMenuItemClick);
    connect(ui->OtherSettingsMenuItem, &QAction::triggered, this, &TMainForm::OtherSettingsMenuItemClick);
    // Only the user's change of tab runs the handler: wherever the program
    // sets the page itself, it blocks the page control's signals.
    connect(ui->MainPageControl, &QTabWidget::currentChanged, this, &TMainForm::MainPageControlChange);
    // Qt's tab bar still offers a hidden tab to screen readers and test
    // robots as a page tab; chosen there, the Standard Interfaces page that
    // the style sheet hides would open.
    connect(ui->ComOptionsPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        QTabWidget *pages = ui->ComOptionsPageControl;
        if (pages->widget(index) == ui->CorvaneTabSheet && !pages->isTabVisible(index))
            ShowFirstVisiblePage(pages);
    });
    connect(ui->NotesMemo, &QPlainTextEdit::textChanged, this, &TMainForm::NotesMemoChange);
    connect(HelpToolButton, &QToolButton::clicked, this, &TMainForm::HelpToolButtonClick);
    connect(ui->HelpTopicsMenuItem, &QAction::triggered, this, &TMainForm::HelpTopicsMenuItemClick);
    connect(ui->QuickStartupInstructions1, &QAction::triggered, this, &TMainForm::QuickStartupInstructions1Click);
    connect(ui->QuickStartupBitBtn, &QPushButton::clicked, this, &TMainForm::QuickStartupBitBtnClick);
    connect(ui->NQuilletOverview1, &QAction::triggered, this, &TMainForm::NQuilletOverview1Click);
    connect(ui->OverViewBitBtn, &QPushButton::clicked, this, &TMainForm::OverViewBitBtnClick);
}

void TMainForm::ArrangeForThisBuild()
{
    ArrangeStandardInterfacesPage(*ui);
    if (!ThisBuild.simulatorMenuItem) {
        delete ui->SimulatorMenuItem;
        ui->SimulatorMenuItem = nullptr;
    }
}

void TMainForm::FormCreate()
{
    OnlyOneQuilletMessage = Platform::RegisterWindowMessage(OnlyOneQuilletName);
    IsWin9xPlatform = PlatformId == 1;
    IsNTPlatform = PlatformId == 2;
    setWindowTitle(FromAnsi(CaptionPrefix + ProductDisplayName));
    SetStandardInterfacesStartItems(*ui);
    Platform::SetHelpFile(BaseDir + HelpFolder + HelpFileName);
    const CorvaneVisibility visibility = ScanCorvaneKey(StyleSheetPath);
    if (visibility != CorvaneVisibility::Unchanged) {
        const int index = ui->ComOptionsPageControl->indexOf(ui->CorvaneTabSheet);
        ui->ComOptionsPageControl->setTabVisible(index, visibility == CorvaneVisibility::Show);
        ShowFirstVisiblePage(ui->ComOptionsPageControl);
    }
}

void TMainForm::IBMWedgeTTComboBoxClick()
{
    SettingsModified = true;
}

SettingsPageControls TMainForm::SettingsPages()
{
    return {this, ui->ComOptionsPageControl, ui->SymbologiesPageControl, ui->OtherSettingsPageControl};
}

void TMainForm::FormActivate()
{
    if (activated)
        return;
    activated = true;
    try {
        ElementList = new ControlList();
    } catch (const std::bad_alloc &) {
        Platform::ShowMessageBox(NoMemoryMessage, ErrorCaption);
        close();
        return;
    }
    Maximise();
    ui->DateTimePicker->setDate(QDate::currentDate());
    bool built = false;
    try {
        built = BuildDynamicGUI(SettingsPages(), StyleSheetPath);
    } catch (const std::bad_alloc &) {
        // A sheet too large for the memory at hand fails like any other
        // sheet that cannot be built.
        built = false;
    }
    if (!built) {
        Platform::ShowMessageBox(NotBuiltMessage, ErrorCaption);
        closeWithoutQuestion = true;
        close();
        return;
    }
    // A hidden Standard Interfaces tab must not stay the current page.
    for (QTabWidget *pageControl :
         {ui->ComOptionsPageControl, ui->SymbologiesPageControl, ui->OtherSettingsPageControl})
        ShowFirstVisiblePage(pageControl);
    ParamsAndFilesInstance = new ParamsAndFiles(ui);
    CollectDisabledCodeTypes();
    ElementList->ResetAllElements();
    InitialiseADFRules();
    {
        const QSignalBlocker blocker(ui->MainPageControl);
        ui->MainPageControl->setCurrentWidget(ui->FileInfoTabSheet);
    }
    SettingsModified = false;
}

void TMainForm::Maximise()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    QScreen *shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    if (!Platform::HasWindowManager()) {
        // Nobody else maximises a window here: it takes the screen itself.
        setGeometry(area);
        return;
    }
    // The window manager maximises the window, frame and title bar
    // included, in its own time; the settings pages are laid out for the
    // size it gives, so the build waits for it, briefly.
    // Its side frames are a few pixels wide at most.
    Platform::WaitUntil([this, area] { return width() >= area.width() - MaximisedFrameAllowance; }, MaximiseWaitMs);
}

void TMainForm::ShowFirstVisiblePage(QTabWidget *pageControl)
{
    if (!pageControl || pageControl->isTabVisible(pageControl->currentIndex()))
        return;
    for (int index = 0; index < pageControl->count(); ++index) {
        if (pageControl->isTabVisible(index)) {
            pageControl->setCurrentIndex(index);
            return;
        }
    }
}

void TMainForm::CollectDisabledCodeTypes()
{
    const std::vector<BaseClass *> &elements = ElementList->Elements();
    std::size_t index = 0;
    while (index < elements.size() &&
           !(elements[index]->GetType() == "block" && elements[index]->GetCaption() == CodeTypesCaption))
        ++index;
    if (index == elements.size())
        return;
    for (++index; index < elements.size() && elements[index]->GetType() != "block"; ++index) {
        BaseClass *element = elements[index];
        if (element->GetType() == "check" && !element->IsEnabled())
            DisabledCodeTypeParams.push_back(element->GetParam());
    }
}

void TMainForm::FormDestroy()
{
    ConnectMainWindowParts({});
    ConnectCommWindow({});
    qApp->removeEventFilter(this);
}

void TMainForm::FormResize()
{
    toolBarIndent = ui->MainToolBar->width() - ToolButtonCount * ToolButtonWidth - 5;
    // The tool bar's own margins and spacing come out of the indent, so that
    // the buttons still end 5 pixels before its right edge.
    const QMargins margins = ui->MainToolBar->contentsMargins();
    const int spacing = ui->MainToolBar->layout() ? ui->MainToolBar->layout()->spacing() : 0;
    const int layoutMargin = ui->MainToolBar->layout() ? ui->MainToolBar->layout()->contentsMargins().left() +
                                                             ui->MainToolBar->layout()->contentsMargins().right()
                                                       : 0;
    const int overhead = margins.left() + margins.right() + layoutMargin + spacing * ToolButtonCount;
    toolBarSpacer->setFixedWidth(std::max(0, toolBarIndent - overhead));
    const int left = (ui->FileInfoScrollBox->width() - ui->OutlinePanel->width()) / 2;
    const int top = (ui->FileInfoScrollBox->height() - ui->OutlinePanel->height()) / 2;
    ui->OutlinePanel->move(std::max(0, left), std::max(0, top));
}

void TMainForm::FormKeyDown(int key)
{
    if (key != Qt::Key_F1)
        return;
    HelpToolButtonClick();
}

void TMainForm::HelpToolButtonClick()
{
    const QWidget *shown = ui->MainPageControl->currentWidget();
    if (shown == ui->FileInfoTabSheet)
        Platform::ShowHelpContext(HelpContextFileInfo);
    else if (shown == ui->ComOptionsTabSheet)
        Platform::ShowHelpContext(HelpContextComOptions);
    else if (shown == ui->SymbologiesTabSheet)
        Platform::ShowHelpContext(HelpContextSymbologies);
    else if (shown == ui->ADFRulesTabSheet)
        Platform::ShowHelpContext(HelpContextADFRules);
    else if (shown == ui->OtherSettingsTabSheet)
        Platform::ShowHelpContext(HelpContextOtherSettings);
}

void TMainForm::HelpTopicsMenuItemClick()
{
    Platform::ShowHelpContext(HelpContextTopics);
}

void TMainForm::QuickStartupInstructions1Click()
{
    Platform::ShowHelpContext(HelpContextQuickStartup);
}

void TMainForm::QuickStartupBitBtnClick()
{
    Platform::ShowHelpContext(HelpContextQuickStartup);
}

void TMainForm::NQuilletOverview1Click()
{
    Platform::ShowHelpContext(HelpContextOverview);
}

void TMainForm::OverViewBitBtnClick()
{
    Platform::ShowHelpContext(HelpContextOverview);
}

void TMainForm::ShowProgress(int percent)
{
    const int width = percent * ProgressFullWidth / 100;
    ProgressRect = TRect{ProgressOriginX + width, ProgressTop, ProgressOriginX, ProgressBottom};
    MainStatusBarDrawPanel();
}

void TMainForm::MainStatusBarDrawPanel()
{
    progressPanel->repaint();
}

void TMainForm::SetStatusPanelText(int panel, const std::string &text)
{
    if (panel >= 0 && panel < 4)
        statusPanels[panel]->setText(FromAnsi(text));
}

std::string TMainForm::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 4 ? ToAnsi(statusPanels[panel]->text()) : std::string();
}

QWidget *TMainForm::StatusPanel(int panel) const
{
    return panel >= 0 && panel < 4 ? statusPanels[panel] : nullptr;
}

void TMainForm::ResetFileInfo()
{
    ui->FileNameEdit->clear();
    ui->DateTimePicker->setDate(QDate::currentDate());
    setWindowTitle(FromAnsi(CaptionPrefix + ProductDisplayName));
    ui->NotesMemo->clear();
    ui->MainToolBar->setFocus();
    SettingsModified = false;
}

bool TMainForm::AppHook(unsigned message)
{
    if (message != OnlyOneQuilletMessage)
        return false;
    Platform::BringToFront(*this);
    return true;
}

void TMainForm::CloseOnRequest()
{
    // Not under an open box or dialog: the save question would come on top
    // of it, and its Yes could not show the Save As dialog while that one is
    // open. The request waits, and requests that come meanwhile are the
    // same request.
    if (closeRequestWaiting)
        return;
    closeRequestWaiting = true;
    Platform::WhenNoModalOpen(this, [this]() {
        if (!closeRequestWaiting)
            return;
        closeRequestWaiting = false;
        close();
    });
}

bool TMainForm::FormClose()
{
    const bool mayClose = closeWithoutQuestion || MayCloseMainWindow();
    // A close that has run its course (the person's own, with its save
    // question) has answered every request that came while it ran: the
    // program does not ask a second time.
    closeRequestWaiting = false;
    return mayClose;
}

void TMainForm::NewMenuItemClick()
{
    NewConfiguration();
}

void TMainForm::OpenMenuItemClick()
{
    OpenConfiguration();
}

void TMainForm::ClearMenuItemClick()
{
    RestoreConfiguration();
}

void TMainForm::DeleteMenuItemClick()
{
    DeleteConfiguration();
}

void TMainForm::SaveMenuItemClick()
{
    SaveConfiguration();
}

void TMainForm::SaveAsMenuItemClick()
{
    SaveConfigurationAs();
}

void TMainForm::PrintMenuItemClick()
{
    ShowPrintDialog(*ui);
}

void TMainForm::CommunicateMenuItemClick()
{
    CommunicateCommand();
}

void TMainForm::ViewLogMenuItemClick()
{
    ViewLogCommand();
}

void TMainForm::AboutMenuItemClick()
{
    Platform::ExecModal(*AboutDialogForm);
}

void TMainForm::ExitMenuItemClick()
{
    close();
}

void TMainForm::SelectPage(QWidget *page, bool adfEditEnabled)
{
    if (page) {
        const QSignalBlocker blocker(ui->MainPageControl);
        ui->MainPageControl->setCurrentWidget(page);
    }
    ui->ADFEditMenuItem->menuAction()->setEnabled(adfEditEnabled);
}

void TMainForm::FileInfoMenuItemClick()
{
    SelectPage(ui->FileInfoTabSheet, false);
}

void TMainForm::AddRuleMenuItemClick()
{
    AddADFRule();
}

void TMainForm::DeleteRuleMenuItemClick()
{
    DeleteADFRule();
}

void TMainForm::SwapRuleMenuItemClick()
{
    MoveADFRule();
}

void TMainForm::ADFRulePageControlChange()
{
    ADFRuleTabChanged();
}

void TMainForm::ADFRulesMenuItemClick()
{
    SelectPage(ui->ADFRulesTabSheet, true);
}

void TMainForm::SimulatorMenuItemClick()
{
    SelectPage(nullptr, false);
}

void TMainForm::ComOptionsMenuItemClick()
{
    SelectPage(ui->ComOptionsTabSheet, false);
}

void TMainForm::SymbologiesMenuItemClick()
{
    SelectPage(ui->SymbologiesTabSheet, false);
}

void TMainForm::OtherSettingsMenuItemClick()
{
    SelectPage(ui->OtherSettingsTabSheet, false);
}

void TMainForm::MainPageControlChange()
{
    ui->ADFEditMenuItem->menuAction()->setEnabled(ui->MainPageControl->currentWidget() == ui->ADFRulesTabSheet);
}

void TMainForm::NotesMemoChange()
{
    NotesModified = true;
}

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !activated)
        FormActivate();
    return QMainWindow::event(event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The main window is activated when the application shows it, also where
    // the window system never reports an activation (offscreen runs).
    if (!activated && !activationPosted) {
        activationPosted = true;
        QTimer::singleShot(0, this, &TMainForm::FormActivate);
    }
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A close that comes while a run talks to the scanner (the window
    // manager's, while the run lets the window paint) would ask its save
    // question in the middle of the run, or end the program under it: it
    // waits for the run, its boxes and its dialog, as a request from the
    // launcher waits for an open box.
    if (CommunicationRunning()) {
        event->ignore();
        CloseOnRequest();
        return;
    }
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->FileInfoScrollBox && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (watched == ui->MainStatusBar && event->type() == QEvent::Resize) {
        LayOutStatusPanels();
        return false;
    }
    // Key preview: the window sees F1 before its controls, and leaves it to them.
    if (event->type() == QEvent::KeyPress) {
        // A key travels up the parents; only its first receiver counts.
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (widget && widget == first && widget->window() == this)
            FormKeyDown(static_cast<QKeyEvent *>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

QMenu *TMainForm::createPopupMenu()
{
    return nullptr;
}
