#include "TSelectProductForm.h"

#include "ProductList.h"
#include "ProgramPicture.h"
#include "ProgramStart.h"
#include "TStdAboutBox.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/FileBytes.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"
#include "platform/Win1252.h"
#include "platform/WindowManager.h"
#include "ui_TSelectProductForm.h"
#include "ui_TStdAboutBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

std::vector<std::string> ProductArguments;
std::vector<std::string> ProductProgramCodes;
TSelectProductForm *SelectProductForm = nullptr;

namespace {

const char OnlyOneQuilletName[] = "OnlyOneQuillet";
const char ErrorCaption[] = "Error";
const char ProductListFile[] = "/StyleSheetFiles/Wrapper.wdf";
const char ProductListMissing[] = "WDF not found. Exiting";
const char WdfVersionPrefix[] = "WDF   Ver: ";
const char InvalidProgramCode[] = "Invalid WDF Parse Result: EXE";
const char ProductInfoMark[] = "%PRODUCTINFO";
const char SupportFile[] = "ProductSupport.txt";
const char CannotOpenSupport[] = "Cannot open %s";
const char CannotDisplaySupport[] = "Could not display ";
// A viewer still running after this long is taken to show the file.
constexpr int ViewerCheckIntervalMs = 100;
constexpr int ViewerChecks = 50;

void ShowLauncherError(const std::string &text)
{
    Platform::ShowMessageBox(text, ErrorCaption, Platform::MessageButtons::OK, Platform::MessageIcon::Information);
}

// The front picture: our own artwork, stretched over the client area.
QPixmap FrontPicture()
{
    QPixmap picture(632, 473);
    QPainter painter(&picture);
    QLinearGradient background(0, 0, 0, picture.height());
    background.setColorAt(0, QColor(152, 180, 200));
    background.setColorAt(1, QColor(40, 70, 110));
    painter.fillRect(picture.rect(), background);
    painter.setPen(QColor(255, 251, 240));
    QFont font("Verdana");
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 250, picture.width() - 40, 80), Qt::AlignRight | Qt::AlignVCenter, "Quillet");
    font.setPixelSize(16);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 320, picture.width() - 40, 30), Qt::AlignRight | Qt::AlignVCenter,
                     "Scanner Configuration");
    return picture;
}

} // namespace

TSelectProductForm::TSelectProductForm(QWidget *parent) : QMainWindow(parent), ui(new Ui::TSelectProductForm)
{
    ui->setupUi(this);
    // A single fixed border with a system menu and a minimise box only; the
    // customise hint makes a window manager offer exactly these buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(638, 445);
    setWindowIcon(QIcon(ProgramPicture()));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ui->FrontImage->setPixmap(FrontPicture());
    ui->FrontImage->lower();
    // Designer files hold point sizes only; these are sized in pixels.
    QFont listFont("Verdana");
    listFont.setPixelSize(17);
    ui->ProductComboBox->setFont(listFont);
    // The list drops down below the box, as a Windows drop-down list does,
    // so that it never covers the OK button beside it.
    ui->ProductComboBox->setStyleSheet("QComboBox { combobox-popup: 0; }");
    ui->ProductComboBox->setMaxVisibleItems(12);
    ui->ProductComboBox->view()->window()->installEventFilter(this);
    QFont labelFont = listFont;
    labelFont.setBold(true);
    ui->Label2->setFont(labelFont);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->addAction(ui->AboutQuillet1);
    PopupMenu1->addAction(ui->SupportedProductInfo);

    // Outside a dialog a push button answers Enter only when told to: the
    // focused Exit or Info button takes it, as on Windows; anywhere else in
    // the window Enter reaches keyPressEvent and presses the default OK.
    ui->ExitButton->setAutoDefault(true);
    ui->btnInfo->setAutoDefault(true);

    connect(ui->OKButton, &QPushButton::clicked, this, &TSelectProductForm::OKButtonClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TSelectProductForm::ExitButtonClick);
    connect(ui->btnInfo, &QPushButton::clicked, this, &TSelectProductForm::btnInfoClick);
    connect(ui->AboutQuillet1, &QAction::triggered, this, &TSelectProductForm::AboutQuillet1Click);
    connect(ui->SupportedProductInfo, &QAction::triggered, this, &TSelectProductForm::SupportedProductInfoClick);
    FormCreate();
}

TSelectProductForm::~TSelectProductForm()
{
    FormDestroy();
    delete ui;
}

void TSelectProductForm::FormCreate()
{
    OnlyOneMessage = Platform::RegisterWindowMessage(OnlyOneQuilletName);
}

bool TSelectProductForm::event(QEvent *event)
{
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowDeactivate) {
        countedActive = false;
    } else if (event->type() == QEvent::WindowActivate) {
        // An activation is the window becoming active. Where the first
        // showing already stood for it (no window manager), the window
        // system's first report of focus comes later, often when a pop-up
        // such as the product drop-down closes; it is not a new activation,
        // and reading the list again there would undo the user's choice.
        if (!countedActive)
            FormActivate();
        countedActive = true;
    }
    return result;
}

void TSelectProductForm::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ui->OKButton->isEnabled()) {
        ui->OKButton->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TSelectProductForm::eventFilter(QObject *watched, QEvent *event)
{
    // The style may let the drop-down overlap the box's lower edge by a
    // pixel; that pixel row is also the OK button's, so move it clear.
    if (event->type() == QEvent::Show && watched == ui->ProductComboBox->view()->window()) {
        auto *dropDown = static_cast<QWidget *>(watched);
        const int boxBottom = ui->ProductComboBox->mapToGlobal(QPoint(0, ui->ProductComboBox->height())).y();
        if (dropDown->y() < boxBottom && dropDown->y() > boxBottom - ui->ProductComboBox->height())
            dropDown->move(dropDown->x(), boxBottom);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TSelectProductForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Where no window manager hands out the activation (a bare X server, an
    // offscreen run), the first showing stands for it.
    QTimer::singleShot(0, this, [this]() {
        if (!everActivated) {
            FormActivate();
            countedActive = true;
        }
    });
}

void TSelectProductForm::FormActivate()
{
    // The boxes shown here take the activation and give it back; that
    // return is not a new activation to answer.
    if (activating || closing)
        return;
    activating = true;
    everActivated = true;
    ++listReads;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{activating};

    const std::string path = Platform::CurrentDirectory() + ProductListFile;
    if (!Platform::FileExists(path)) {
        Platform::ShowMessageBox(ProductListMissing, ErrorCaption, Platform::MessageButtons::OK,
                                 Platform::MessageIcon::Warning);
        closing = true;
        close();
        return;
    }
    std::string bytes;
    if (!Platform::ReadFileBytes(path, bytes)) {
        // The list shown stays as it was.
        Platform::ShowException(("Cannot open file \"" + path + "\".").c_str());
        return;
    }
    const ProductList list = ParseProductList(bytes);

    ui->ProductComboBox->clear();
    ProductArguments.clear();
    ProductProgramCodes.clear();
    for (const ProductEntry &entry : list.entries) {
        ui->ProductComboBox->addItem(FromAnsi(entry.displayName));
        ProductArguments.push_back(entry.argument);
        ProductProgramCodes.push_back(entry.programCode);
    }
    if (list.hasVersion && StdAboutBox)
        StdAboutBox->ui->lblWDF->setText(FromAnsi(WdfVersionPrefix + list.version));
    ui->ProductComboBox->setCurrentIndex(list.entries.empty() ? -1 : 0);
    // The drop-down shows the longest name whole, however narrow the box.
    QAbstractItemView *dropDown = ui->ProductComboBox->view();
    const QFontMetrics metrics(dropDown->font());
    int widest = 0;
    for (int item = 0; item < ui->ProductComboBox->count(); ++item)
        widest = std::max(widest, metrics.horizontalAdvance(ui->ProductComboBox->itemText(item)));
    // Room for the item margins, the frame and a scroll bar beside the text.
    const int margins = 4 * metrics.averageCharWidth() + 2 * dropDown->frameWidth() +
                        dropDown->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    dropDown->setMinimumWidth(widest + margins);
}

void TSelectProductForm::FormDestroy()
{
    if (destroyed)
        return;
    destroyed = true;
    CloseLastProgram();
}

void TSelectProductForm::OKButtonClick()
{
    const int index = ui->ProductComboBox->currentIndex();
    // An empty list: nothing is selected, so there is nothing to start.
    if (index < 0 || static_cast<std::size_t>(index) >= ProductProgramCodes.size())
        return;
    // Only the first character of the code field counts.
    const char programCode = ProductProgramCodes[index][0];
    const std::string &argument = ProductArguments[index];
    ProgramCommand command;
    switch (programCode) {
    case '0':
        command = ConfiguratorCommand(Platform::CurrentDirectory(), "QuilletS.exe",
                                      ToAnsi(ui->ProductComboBox->itemText(index)), argument);
        break;
    case '3':
        command = ConfiguratorCommand(Platform::CurrentDirectory(), "QuilletO.exe",
                                      ToAnsi(ui->ProductComboBox->itemText(index)), argument);
        break;
    case '1':
        command = QuilletPCommand(Platform::CurrentDirectory());
        break;
    case '2':
        if (argument.rfind(ProductInfoMark, 0) == 0) {
            // The support text is not the program to close at the end.
            SupportedProductInfoClick();
            return;
        }
        command = ProductListCommand(argument, QCoreApplication::applicationDirPath().toStdString());
        break;
    default:
        ShowLauncherError(InvalidProgramCode);
        return;
    }
    // A failed start forgets the program started before.
    LastProcessId = RunProgram(command);
    if (LastProcessId == 0)
        ShowLauncherError(Platform::SystemMessageText(Platform::LastError()));
    else
        Platform::ReturnKeyboardWhenEnded(*this, LastProcessId);
}

void TSelectProductForm::ExitButtonClick()
{
    close();
}

void TSelectProductForm::btnInfoClick()
{
    // The menu opens with its top-left corner on the button's.
    PopupMenu1->popup(ui->btnInfo->mapToGlobal(QPoint(0, 0)));
}

void TSelectProductForm::AboutQuillet1Click()
{
    if (!StdAboutBox)
        return;
    const unsigned readsBefore = listReads;
    Platform::ExecModal(*StdAboutBox);
    // Closing the box hands the activation back to this window. A window
    // manager says so with an activation of its own, sometimes before the
    // box's loop has ended, sometimes after; a bare X server never does.
    // Either way the window counts as activated anew once, here.
    if (listReads == readsBefore)
        FormActivate();
    countedActive = true;
}

void TSelectProductForm::SupportedProductInfoClick()
{
    const std::string path = Platform::CurrentDirectory() + "/" + SupportFile;
    if (!Platform::FileExists(path)) {
        std::string text = CannotOpenSupport;
        text.replace(text.find("%s"), 2, SupportFile);
        ShowLauncherError(text);
        return;
    }
    // The viewer is not remembered: it stays open when the launcher ends.
    Platform::ReapEndedProcesses(LastProcessId);
    const long viewer = Platform::StartTextViewer(path);
    if (viewer == 0) {
        ShowLauncherError(CannotDisplaySupport + path);
        return;
    }
    WatchTextViewer(viewer, path);
}

void TSelectProductForm::WatchTextViewer(long processId, const std::string &path)
{
    if (!viewerWatch) {
        viewerWatch = new QTimer(this);
        viewerWatch->setObjectName("ViewerWatch");
        viewerWatch->setInterval(ViewerCheckIntervalMs);
        connect(viewerWatch, &QTimer::timeout, this, &TSelectProductForm::CheckTextViewer);
    }
    watchedViewer = processId;
    watchedPath = path;
    viewerChecksLeft = ViewerChecks;
    viewerWatch->start();
}

void TSelectProductForm::CheckTextViewer()
{
    const Platform::ProcessEnd end = Platform::CheckProcessEnd(watchedViewer);
    if (end == Platform::ProcessEnd::Running && --viewerChecksLeft > 0)
        return;
    viewerWatch->stop();
    // A failed end showed nothing: so ends xdg-open that finds no program
    // for text files, or one it cannot start.
    if (end == Platform::ProcessEnd::Failed)
        ShowLauncherError(CannotDisplaySupport + watchedPath);
}

bool TSelectProductForm::AppHook(unsigned message)
{
    if (message != OnlyOneMessage)
        return false;
    Platform::BringToFront(*this);
    return true;
}
