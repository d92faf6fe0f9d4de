#pragma once

#include <QDialog>

#include <string>

namespace Ui {
class TNewFileForm;
}

class FileDialogKeyPreview;

// Starts a new configuration under a name; nothing is written to disk. The
// dialog's result is Accepted when the new configuration was started.
class TNewFileForm : public QDialog {
public:
    explicit TNewFileForm(QWidget *parent = nullptr);
    ~TNewFileForm() override;

    Ui::TNewFileForm *ui;

    // The first "NewFile" + n, n = 1, 2, ..., without a file in UserFiles.
    static std::string NextNewFileName();

    void FormActivate();
    void OKToolButtonClick();
    void CancelToolButtonClick();
    void FileNameEditKeyPress(char &key);
    bool FormKeyPress(char key);
    void HelpToolButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    FileDialogKeyPreview *keyPreview = nullptr;
};

extern TNewFileForm *NewFileForm;
