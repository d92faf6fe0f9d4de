#pragma once

#include <QDialog>

namespace Ui {
class TOpenFileForm;
}

class FileDialogKeyPreview;

// Opens a configuration file of UserFiles. The dialog's result is Accepted
// only when the file was opened.
class TOpenFileForm : public QDialog {
public:
    explicit TOpenFileForm(QWidget *parent = nullptr);
    ~TOpenFileForm() override;

    Ui::TOpenFileForm *ui;

    void FormActivate();
    void OKToolButtonClick();
    void CancelToolButtonClick();
    void SelectedFileEditKeyPress(char &key);
    void ExistingFilesFileListBoxChange();
    bool FormKeyPress(char key);
    void HelpToolButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    FileDialogKeyPreview *keyPreview = nullptr;
};

extern TOpenFileForm *OpenFileForm;
