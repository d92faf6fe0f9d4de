#include "platform/Printer.h"

#include "platform/Dialogs.h"
#include "platform/FileStore.h"
#include "platform/FileSystem.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// A PDF stands in for a printer of 600 dots per inch whose print head cannot
// reach the outer sixth of an inch of the paper.
constexpr int PdfResolution = 600;
constexpr double PdfUnprintableMarginInch = 1.0 / 6.0;

const char ReplaceFilesCaption[] = "Print";
const char ReplaceFilesText[] = "Every part is printed to a file of its own. These files exist already:";
const char ReplaceFilesQuestion[] = "Do you want to replace them?";
const char UnwritableFilesText[] = "Every part is printed to a file of its own. These files cannot be written:";
const char UnwritableFilesEnd[] = "Nothing is printed. Please choose another file.";

// Why a file of the print cannot be written, after its name.
const char FileIsAFolder[] = "a folder";
const char FileIsNotRegular[] = "not a regular file";
const char FileIsReadOnly[] = "read-only";
const char FolderIsReadOnly[] = "its folder is read-only";
const char FolderIsMissing[] = "its folder does not exist";
const char FolderIsClosed[] = "its folder cannot be entered";
const char LinkIntoReadOnlyFolder[] = "a link into a read-only folder";
const char LinkIntoMissingFolder[] = "a link into a folder that does not exist";
const char LinkIntoClosedFolder[] = "a link into a folder that cannot be entered";
const char WayIsClosed[] = "a folder on its way cannot be entered";
const char FileIsALinkLoop[] = "a link loop";
const char FileOfAnotherUser[] = "a file of another user in a shared folder";
const char TooManyLinks[] = "too many links on its way";
const char NameIsTooLong[] = "name too long";

// What keeps a new file out of a folder, as far as the folder itself goes.
enum class FolderState { Open, Missing, WayClosed, TooManyLinks, Closed, ReadOnly };

// Asked of the system: it finds the folder, following every link on the
// way as an open of a file in it does, and judges its rights.
FolderState StateOfFolder(const std::string &folder)
{
    // O_PATH needs the right to enter every folder on the way, not the
    // folder's own.
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == EACCES  ? FolderState::WayClosed
               : errno == ELOOP ? FolderState::TooManyLinks
                                : FolderState::Missing;
    }
    ::close(descriptor);
    // A folder that may be written but not entered takes no new name.
    if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0)
        return FolderState::Closed;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return FolderState::ReadOnly;
    return FolderState::Open;
}

// Whether this thread may act as the owner of any file, as root mostly
// may: the right that passes over the sticky bit. Asked of the thread's
// own effective rights, which a root that dropped some no longer has.
bool MayActAsAnyOwner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// Whether a folder with the sticky bit keeps this user from replacing the
// file in it. Such a folder (one every user may write, as /tmp) lets only
// the file's owner, the folder's owner or one who may act as any file's
// owner remove or replace a file in it, whatever the folder's and the
// file's other rights allow. Nothing asks the system this short of trying
// the rename, so its rule is followed here.
bool KeptByStickyFolder(const std::string &file, const std::string &folder)
{
    struct stat folderInfo {};
    struct stat fileInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0 || (folderInfo.st_mode & S_ISVTX) == 0 ||
        ::lstat(file.c_str(), &fileInfo) != 0)
        return false;
    const uid_t user = ::geteuid();
    return fileInfo.st_uid != user && folderInfo.st_uid != user && !MayActAsAnyOwner();
}

// Why the PDF cannot be written to the file, or null when it can. The PDF
// is written as a save writes a file: into a new file in the folder where
// the file's chain of symbolic links ends, which then takes the file's name
// there. So the file is judged as the system meets it there: an existing
// file must take writing (a read-only one is kept as it is) and its folder
// must take new names, and a new one (also one a link that leads nowhere
// names) needs a folder that exists, can be entered, takes new names and
// takes one of that length. A folder, a device or a pipe in the file's
// place takes no PDF, as no save replaces one; nor does a file of another
// user in a folder with the sticky bit, which the user may write but not
// replace. Asked with the effective user's rights, as the file is written.
// Where the file is a link, the folder that stands in the way is the one it
// leads into, not its own.
const char *WhyNotWritable(const QString &file)
{
    const std::string path = QFile::encodeName(file).toStdString();
    const LinkChainEnd end = FollowLinkChain(path);
    switch (end.kind) {
    case LinkChainEndKind::RegularFile:
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return FileIsReadOnly;
        break;
    case LinkChainEndKind::Folder:
        return FileIsAFolder;
    case LinkChainEndKind::OtherFile:
    case LinkChainEndKind::BrokenLink:
        return FileIsNotRegular;
    case LinkChainEndKind::LinkLoop:
        return FileIsALinkLoop;
    case LinkChainEndKind::TooManyLinks:
        return TooManyLinks;
    case LinkChainEndKind::NoEntry:
        break;
    }
    const bool link = end.path != path;
    const FolderAndName made = SplitPath(end.path);
    const FolderState folder = StateOfFolder(made.folder);
    switch (folder) {
    case FolderState::Missing:
        return link ? LinkIntoMissingFolder : FolderIsMissing;
    case FolderState::WayClosed:
        return WayIsClosed;
    case FolderState::TooManyLinks:
        return TooManyLinks;
    case FolderState::Open:
    case FolderState::Closed:
    case FolderState::ReadOnly:
        break;
    }
    // A name the folder's file system cannot hold is refused when the file
    // is made, not before: the chosen name may fit while its numbered
    // names, a few bytes longer, do not.
    if (made.fileName.size() > FolderNameLimit(made.folder) || end.error == ENAMETOOLONG)
        return NameIsTooLong;
    if (folder == FolderState::Closed)
        return link ? LinkIntoClosedFolder : FolderIsClosed;
    if (folder == FolderState::ReadOnly)
        return link ? LinkIntoReadOnlyFolder : FolderIsReadOnly;
    if (end.kind == LinkChainEndKind::RegularFile)
        return KeptByStickyFolder(end.path, made.folder) ? FileOfAnotherUser : nullptr;
    if (end.error == ENOENT)
        return nullptr;
    return link ? LinkIntoMissingFolder : FolderIsMissing;
}

// Whether the file is a symbolic link, or a chain of them, at whose end
// there is nothing yet.
bool LeadsNowhere(const QString &file)
{
    const std::string path = QFile::encodeName(file).toStdString();
    const LinkChainEnd end = FollowLinkChain(path);
    return end.kind == LinkChainEndKind::NoEntry && end.path != path;
}

// A file name in a box: as the file system gives it, in UTF-8, so that a
// name outside Windows-1252 shows as it is.
std::string ShownFileName(const QFileInfo &file)
{
    return file.fileName().toStdString();
}

// Whether the system print dialog has asked before it replaces the file
// chosen in it. It asks about the file its output file field names read
// from the working directory, but writes a relative name into the home
// folder; a file there was never asked about. Without that field (another
// dialog) the dialog is trusted.
bool DialogAskedForChosenFile(const QPrintDialog &dialog, const std::string &chosenFile)
{
    const auto *field = dialog.findChild<QLineEdit *>("filename");
    if (!field)
        return true;
    return QFileInfo(field->text()).absoluteFilePath() ==
           QFileInfo(QString::fromStdString(chosenFile)).absoluteFilePath();
}

std::function<bool()> &BitmapSupportHandler()
{
    static std::function<bool()> handler;
    return handler;
}

} // namespace

std::string PrintPdfFolder()
{
    const char *folder = std::getenv("QUILLET_PRINT_PDF");
    return folder && *folder ? std::string(folder) : std::string();
}

std::string NextPdfFile(const std::string &folder)
{
    static const QRegularExpression numbered("^Quillet-(\\d+)\\.pdf$");
    int highest = 0;
    const QStringList names = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return folder + "/" + QString("Quillet-%1.pdf").arg(highest + 1, 4, 10, QChar('0')).toStdString();
}

std::string NumberedOutputFile(const std::string &chosenFile, int number)
{
    if (number <= 1)
        return chosenFile;
    const QFileInfo chosen(QString::fromStdString(chosenFile));
    QString name = chosen.completeBaseName() + "-" + QString::number(number);
    if (!chosen.suffix().isEmpty())
        name += "." + chosen.suffix();
    return QDir(chosen.path()).filePath(name).toStdString();
}

void SetPrinterBitmapSupportHandler(std::function<bool()> handler)
{
    BitmapSupportHandler() = std::move(handler);
}

Printer::Printer() : printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), pdfFolder(PrintPdfFolder())
{
    if (!pdfFolder.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(PdfResolution);
        const double margin = PdfUnprintableMarginInch * 25.4;
        printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    }
}

Printer::~Printer() = default;

bool Printer::ChoosePrinter(QWidget *parent, int documents)
{
    if (!pdfFolder.empty()) {
        copies = 1;
        return true;
    }
    // The dialog offers the file the user chose last, not the numbered file
    // of the last document.
    if (!outputFile.empty())
        printer->setOutputFileName(QString::fromStdString(outputFile));
    QPrintDialog dialog(printer.get(), parent);
    dialog.setObjectName("PrintDialog");
    JudgeFilesBeforeTheDialog(dialog, documents);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    copies = std::max(1, printer->copyCount());
    // The numbered files beside the chosen one are asked for here, and the
    // chosen file too when the dialog asked about another one.
    outputFile = printer->outputFileName().toStdString();
    documentNumber = 0;
    return OutputFilesWritable(outputFile, documents) &&
           MayReplaceOutputFiles(documents, !outputFile.empty() && !DialogAskedForChosenFile(dialog, outputFile));
}

void Printer::JudgeFilesBeforeTheDialog(QPrintDialog &dialog, int documents) const
{
    // The dialog's Print runs its own check of the file its field names,
    // which opens the file to write: on a named pipe that open waits for a
    // reader that never comes, and the whole program with it. So Print
    // comes here first, and the dialog's check runs only on files the print
    // can write, which no open waits on.
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    auto *field = dialog.findChild<QLineEdit *>("filename");
    if (!buttons || !field || !QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
        return;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, &dialog, field, documents] {
        // The field counts only while the dialog prints to a file.
        if (field->isEnabled() && !field->text().isEmpty()) {
            // The dialog checks a relative name in the working directory
            // but writes it into the home folder; the field is made to name
            // the file written, so that the check, and the dialog's question
            // before it replaces a file, are about that file.
            if (QDir::isRelativePath(field->text()))
                field->setText(QDir::homePath() + "/" + field->text());
            // Without a part ticked the dialog still opens the file.
            if (!OutputFilesWritable(field->text().toStdString(), std::max(documents, 1)))
                return;
        }
        // The dialog's check makes a file that is not there yet and removes
        // it again by the name in the field. A link that leads nowhere would
        // so lose the link itself: the PDF would go into a new file in its
        // place, and an empty file would stay where it led. Such a name has
        // been judged above, where the link leads, and the dialog's check of
        // the file is kept off it; its other checks still run.
        const bool linkToNothing = field->isEnabled() && LeadsNowhere(field->text());
        if (linkToNothing)
            field->setEnabled(false);
        QMetaObject::invokeMethod(&dialog, "_q_checkFields", Qt::DirectConnection);
        if (linkToNothing)
            field->setEnabled(true);
    });
}

bool Printer::OutputFilesWritable(const std::string &chosenFile, int documents) const
{
    if (chosenFile.empty())
        return true;
    std::string unwritable;
    for (int number = 1; number <= documents; ++number) {
        const QString file = QString::fromStdString(NumberedOutputFile(chosenFile, number));
        if (const char *reason = WhyNotWritable(file))
            unwritable += ShownFileName(QFileInfo(file)) + " (" + reason + ")\n";
    }
    if (unwritable.empty())
        return true;
    MessageBoxRequest request;
    request.text = UnwritableFilesText + ("\n" + unwritable) + "\n" + UnwritableFilesEnd;
    request.caption = ReplaceFilesCaption;
    request.buttons = MessageButtons::OK;
    request.icon = MessageIcon::Warning;
    request.textEncoding = MessageTextEncoding::Utf8;
    ShowMessageBox(request);
    return false;
}

bool Printer::MayReplaceOutputFiles(int documents, bool chosenFileToo) const
{
    if (outputFile.empty())
        return true;
    // The numbers of the files the last question named: Yes agrees to
    // replace those, no other.
    std::vector<int> named;
    for (;;) {
        std::vector<int> existing;
        std::string shown;
        for (int number = chosenFileToo ? 1 : 2; number <= documents; ++number) {
            const QFileInfo file(QString::fromStdString(NumberedOutputFile(outputFile, number)));
            if (file.exists()) {
                existing.push_back(number);
                shown += "\n" + ShownFileName(file);
            }
        }
        // Both lists run in the order of the numbers.
        if (std::includes(named.begin(), named.end(), existing.begin(), existing.end()))
            return true;
        MessageBoxRequest request;
        request.text = ReplaceFilesText + shown + "\n\n" + ReplaceFilesQuestion;
        request.caption = ReplaceFilesCaption;
        request.buttons = MessageButtons::YesNo;
        request.icon = MessageIcon::Warning;
        // Return keeps the files, as in the system print dialog's own
        // question just before this one.
        request.defaultAnswer = MessageAnswer::No;
        request.textEncoding = MessageTextEncoding::Utf8;
        if (ShowMessageBox(request) != MessageAnswer::Yes)
            return false;
        named = std::move(existing);
        // While the question shows, a file may become what takes no PDF (a
        // pipe, a folder, a read-only file) or lose its folder: after it the
        // files are judged again, as before it. Another numbered file may
        // come into being too (another program, a second print): the next
        // round finds it and asks again, naming the files there then, until
        // a round finds none that the last question did not name.
        if (!OutputFilesWritable(outputFile, documents))
            return false;
    }
}

void Printer::ShowSetupDialog(QWidget *parent)
{
    QPageSetupDialog dialog(printer.get(), parent);
    dialog.setObjectName("PrinterSetupDialog");
    ExecModal(dialog);
}

bool Printer::BeginDocument(QPainter &painter, const std::string &title)
{
    pdfWriter.reset();
    pdfBytes.reset();
    printer->setDocName(QString::fromStdString(title));
    printer->setCopyCount(copies);
    if (!pdfFolder.empty()) {
        lastPdfFile = NextPdfFile(pdfFolder);
    } else if (!outputFile.empty()) {
        lastPdfFile = NumberedOutputFile(outputFile, ++documentNumber);
    } else {
        lastPdfFile.clear();
        return painter.begin(printer.get());
    }
    // The file is judged as before the print: what stands in its place now
    // may take no PDF.
    if (WhyNotWritable(QString::fromStdString(lastPdfFile)))
        return false;
    // The printer's PDF output writes into the file as it goes and does not
    // tell when a write fails, so a full disk would leave the file cut off.
    // Qt's PDF writer draws the same bytes into memory instead, on the
    // printer's pages at its resolution, and the file is written once the
    // document is whole.
    pdfBytes = std::make_unique<QBuffer>();
    pdfBytes->open(QIODevice::WriteOnly);
    pdfWriter = std::make_unique<QPdfWriter>(pdfBytes.get());
    pdfWriter->setTitle(printer->docName());
    pdfWriter->setCreator(printer->creator());
    pdfWriter->setResolution(printer->resolution());
    pdfWriter->setPageLayout(printer->pageLayout());
    return painter.begin(pdfWriter.get());
}

void Printer::NewPage()
{
    if (pdfWriter)
        pdfWriter->newPage();
    else
        printer->newPage();
}

WriteOutcome Printer::EndDocument(QPainter &painter)
{
    const bool ended = painter.end();
    if (!pdfWriter)
        return ended ? WriteOutcome::Written : WriteOutcome::NotWritten;
    pdfWriter.reset();
    const QByteArray bytes = pdfBytes->data();
    pdfBytes.reset();
    return ended ? WriteFileAtomically(lastPdfFile, bytes.toStdString()) : WriteOutcome::NotWritten;
}

PrinterMetrics Printer::Metrics() const
{
    PrinterMetrics metrics;
    metrics.dotsPerInchX = printer->logicalDpiX();
    metrics.dotsPerInchY = printer->logicalDpiY();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    metrics.printableWidth = page.width();
    metrics.printableHeight = page.height();
    metrics.physicalOffsetX = page.left();
    metrics.physicalOffsetY = page.top();
    return metrics;
}

bool Printer::CanDrawBitmaps() const
{
    if (BitmapSupportHandler())
        return BitmapSupportHandler()();
    return true;
}

} // namespace Platform
