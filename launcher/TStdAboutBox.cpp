/*
 * Fills the About dialog with version text read from version resources: first the launcher's own
 * file, then three programs in the same folder. The constructor sets up the form and calls
 * FormCreate, which does all the reading. Each read goes through the two shared VersionInfo
 * strings, so afterwards they hold whatever the last successful read found.
 */
#include "TStdAboutBox.h"

#include "ProgramPicture.h"

#include "platform/VersionReader.h"
#include "platform/Win1252.h"
#include "ui_TStdAboutBox.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

std::string VersionInfoProductName;
std::string VersionInfoFileVersion;
TStdAboutBox *StdAboutBox = nullptr;

namespace {

const char NoResourceText[] = "ERROR! Unable to load resource information!";
const char VersionPrefix[] = "Version ";
const char AboutText[] = "Copyright (C) Varnok. All rights reserved.\n"
                         "For more information and the latest version of this utility, visit the Varnok web site.";
const char UnknownVersion[] = "UNKNOWN";

struct ProgramLabel {
    const char *fileName;
    const char *prefix;
    // A pointer to a member of the generated form, so the loop can reach each label as ui->*label.
    QLabel *Ui::TStdAboutBox::*label;
};

// Read in this order: P, S, O.
const ProgramLabel ProgramLabels[] = {
    {"QuilletP.exe", "QuilletP Ver: ", &Ui::TStdAboutBox::lblQuilletP},
    {"QuilletS.exe", "QuilletS Ver: ", &Ui::TStdAboutBox::lblQuilletS},
    {"QuilletO.exe", "QuilletO Ver: ", &Ui::TStdAboutBox::lblQuilletO},
};

} // namespace

int ReadVersionInfo(const std::string &fileName, std::string &productName, std::string &fileVersion)
{
    return Platform::ReadVersionResource(fileName, productName, fileVersion);
}

std::string OwnProgramFile()
{
    return QCoreApplication::applicationFilePath().toStdString();
}

TStdAboutBox::TStdAboutBox(QWidget *parent, const std::string &programFile)
    : QDialog(parent), ui(new Ui::TStdAboutBox), ownProgramFile(programFile)
{
    ui->setupUi(this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(407, 213);
    ui->ProgramIcon->setPixmap(ProgramPicture());
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

TStdAboutBox::~TStdAboutBox()
{
    delete ui;
}

void TStdAboutBox::FormCreate()
{
    // The return is the resource size in bytes, and only 0 counts as a failure.
    if (ReadVersionInfo(ownProgramFile, VersionInfoProductName, VersionInfoFileVersion) == 0) {
        // Without the launcher's own resource nothing else is read.
        ui->Comments->setText(NoResourceText);
        return;
    }
    ui->ProductName->setText(FromAnsi(VersionInfoProductName));
    ui->Version->setText(FromAnsi(VersionPrefix + VersionInfoFileVersion));
    ui->Comments->setText(AboutText);

    // The versions of the programs beside the launcher, not of those in the
    // working directory that OK starts.
    const std::size_t slash = ownProgramFile.rfind('/');
    // Takes everything up to and including the last slash: /opt/app/launcher gives /opt/app/, and
    // a bare name gives ./.
    const std::string folder = slash == std::string::npos ? std::string("./") : ownProgramFile.substr(0, slash + 1);
    for (const ProgramLabel &program : ProgramLabels) {
        // A failed read leaves the shared strings at the previous program's values, so found, not
        // the string, decides between the version and UNKNOWN.
        const bool found =
            ReadVersionInfo(folder + program.fileName, VersionInfoProductName, VersionInfoFileVersion) != 0;
        (ui->*program.label)->setText(FromAnsi(program.prefix + (found ? VersionInfoFileVersion : UnknownVersion)));
    }
}
