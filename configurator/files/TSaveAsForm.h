#pragma once

#include <QDialog>

namespace Ui {
class TSaveAsForm;
}

class FileDialogKeyPreview;

// Saves the configuration under a chosen name. The dialog's result is
// Accepted only when the file was written.
class TSaveAsForm : public QDialog {
public:
    explicit TSaveAsForm(QWidget *parent = nullptr);
    ~TSaveAsForm() override;

    Ui::TSaveAsForm *ui;

    void FormActivate();
    void OKToolButtonClick();
    void CancelToolButtonClick();
    void SaveAsEditKeyPress(char &key);
    void ExistingFilesFileListBoxChange();
    bool FormKeyPress(char key);
    void HelpToolButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    FileDialogKeyPreview *keyPreview = nullptr;
};

extern TSaveAsForm *SaveAsForm;
