#pragma once

#include <QDialog>

#include <string>

namespace Ui {
class TStdAboutBox;
}

// The ProductName and FileVersion of the last successful ReadVersionInfo.
extern std::string VersionInfoProductName;
extern std::string VersionInfoFileVersion;

// Reads the version resource of the named file. Returns its size in bytes,
// 0 when the file has none (the outputs are then not touched).
int ReadVersionInfo(const std::string &fileName, std::string &productName, std::string &fileVersion);

// The full path of the launcher's own program file.
std::string OwnProgramFile();

class TStdAboutBox : public QDialog {
public:
    // The versions are read from the program file given and from the
    // programs beside it; a running launcher gives its own file.
    explicit TStdAboutBox(QWidget *parent = nullptr, const std::string &programFile = OwnProgramFile());
    ~TStdAboutBox() override;

    void FormCreate();

    Ui::TStdAboutBox *ui;

private:
    std::string ownProgramFile;
};

extern TStdAboutBox *StdAboutBox;
