#pragma once

#include <string>

class QTabWidget;
class QWidget;

// What the page builder needs of the main window: the page controls of the
// Com Options, Symbologies and Other Settings tabs, and the widget whose
// font sizes the items and which owns the pages.
struct SettingsPageControls {
    QWidget *fontOwner = nullptr;
    QTabWidget *comOptions = nullptr;
    QTabWidget *symbologies = nullptr;
    QTabWidget *otherSettings = nullptr;
};

// Reads the style sheet and builds the settings pages of the three tabs;
// false when the sheet is not good.
bool BuildDynamicGUI(const SettingsPageControls &controls, const std::string &styleSheetPath);

// Expands a product's variant letters: "A-D;F" gives "ABCDF". The result
// holds at most 25 characters.
std::string ExpandVariantList(const std::string &letters);
