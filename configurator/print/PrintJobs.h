#pragma once

#include "print/PrintMainWindow.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class BaseClass;
class PrintPage;
class QWidget;
struct PrintLayout;
struct StandardInterfacesPrintPanel;

// What the ADF Rules job reads of the rules: the rule count, the name of a
// rule number, and the two print lists, each filled anew when asked for.
struct ADFPrintSource {
    std::function<int()> ruleCount;
    std::function<std::string(int)> ruleName;
    std::function<std::vector<std::string>()> barcodeList;
    std::function<std::vector<std::string>()> printText;
};
// The rule store's own lists; ADFRulesForPrint holds them unless a test
// puts others in.
ADFPrintSource RuleStorePrintSource();
extern ADFPrintSource ADFRulesForPrint;

// Between a printed setting's caption and its value.
inline constexpr char Separator[] = ":   ";

// The line that a setting element of a section prints: its caption, the
// separator and the value it shows; a radio button's line carries the
// title of its group instead of a caption. None for a radio button that is
// not selected and for what is no setting (labels, groups, pages).
std::optional<std::string> PrintedLine(BaseClass &element, const std::string &groupTitle);

// The print jobs of one print: each prints on the page as a document of
// its own, from the main window as it was read when the print began.
class PrintJobs {
public:
    // barcodesTicked: the Print dialog's Programming Bar Codes box.
    PrintJobs(PrintPage &page, const PrintedMainWindow &mainWindow, bool barcodesTicked);

    void PrintFileInfo();
    // One settings section as one print job.
    void PrintSection(const std::string &sectionName);
    void PrintADFRules();
    void PrintSPCIBarcode();
    // The Standard Interfaces panels, inside the Com Options job.
    void PrintStandardInterfaces();

private:
    // Barcodes are drawn while the box is ticked and the printer can show
    // them.
    bool BarcodesOn() const;
    void PrintStandardInterfacesPanel(const StandardInterfacesPrintPanel &panel, int &column);
    // A Standard Interfaces control by its object name, or none.
    QWidget *StandardInterfacesControl(const char *name) const;

    PrintPage &page;
    PrintLayout &layout;
    const PrintedMainWindow &mainWindow;
    bool barcodesTicked;
};
