#pragma once

#include <QDate>

#include <string>
#include <vector>

class QWidget;
class TPrintForm;

namespace Ui {
class TMainForm;
}

// What the print-out reads of the main window, taken at every print.
struct PrintedMainWindow {
    std::string fileName;
    QDate created;
    std::vector<std::string> notes;
    // The Standard Interfaces page while its tab is shown, else none; the
    // print-out finds its panel controls by their object names.
    const QWidget *standardInterfacesPage = nullptr;
};

PrintedMainWindow ReadMainWindowForPrint(const Ui::TMainForm &ui);

// Lets the Print dialog read the window's controls when it prints.
void ConnectPrintForm(TPrintForm &form, const Ui::TMainForm &ui);

// The main window's Print command (File > Print and the Print tool button):
// the Print dialog, modally; it reports its own failures.
void ShowPrintDialog(const Ui::TMainForm &ui);
