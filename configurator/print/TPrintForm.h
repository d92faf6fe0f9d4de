#pragma once

#include "print/PrintMainWindow.h"
#include "print/PrintPage.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;

namespace Ui {
class TPrintForm;
}

namespace Platform {
class Printer;
}

class TPrintForm : public QDialog {
public:
    explicit TPrintForm(QWidget *parent = nullptr);
    ~TPrintForm() override;

    Ui::TPrintForm *ui;

    // Reads the main window when a print starts; set by the window's Print
    // command.
    std::function<PrintedMainWindow()> ReadMainWindow;

    void OKToolButtonClick();
    void CancelToolButtonClick();
    void FormKeyPress(int key);
    void PrinterSetupButtonClick();
    void HelpToolButtonClick();

    const PrintLayout &Layout() const { return page.Layout(); }
    // The PDF files the last print wrote, one per job.
    const std::vector<std::string> &PrintedFiles() const { return page.PrintedFiles(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Platform::Printer> printer;
    // The jobs' page on that printer, made after it.
    PrintPage page{*printer};
};

extern TPrintForm *PrintForm;
