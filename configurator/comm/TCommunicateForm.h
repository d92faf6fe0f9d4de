#pragma once

#include <QDialog>

#include <string>

class QRadioButton;

namespace Ui {
class TCommunicateForm;
}

// The dialog in which the user picks the COM port, the operation and what to
// transfer, and which then runs one read or write cycle with the scanner.
class TCommunicateForm : public QDialog {
public:
    explicit TCommunicateForm(QWidget *parent = nullptr);
    ~TCommunicateForm() override;

    Ui::TCommunicateForm *ui;

    // Item indexes of the two radio groups, in the order of their items.
    int OperationItemIndex() const;
    void SetOperationItemIndex(int index);
    int ParametersADFItemIndex() const;
    void SetParametersADFItemIndex(int index);

    void FormActivate();
    void OKToolButtonClick();
    void CancelToolButtonClick();
    void HelpToolButtonClick();
    void PortComboBoxChange();
    // Enter runs the operation, Esc closes the dialog; true when the key was
    // taken.
    bool FormKeyPress(int key);

    void WriteToDevice();
    void ReadFromDevice();
    void ReportWriteResult(int sentImageLength, const std::uint8_t *sentImage);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void EndOfOperation();

    QRadioButton *operationItems[4] = {};
    QRadioButton *parametersADFItems[3] = {};
};

extern TCommunicateForm *CommunicateForm;
