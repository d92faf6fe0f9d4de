#pragma once

#include <string>

// The product globals: set at start-up from the command line and the working
// directory, and by the style sheet's product tag.
extern std::string StyleSheetFileName;
extern std::string StyleSheetPath;
extern std::string ProductDisplayName;
extern std::string ProductRevision;
extern std::string ProductVariant1;
extern std::string ProductVariant2;
extern std::string ProductVariant3;
extern std::string BaseDir;

// Appended directly to BaseDir wherever a path is formed.
extern const char StyleSheetFolder[]; // "/StyleSheetFiles/"
extern const char UserFolder[];       // "/UserFiles/"
extern const char HelpFolder[];       // "/HelpFiles/"

// What the style sheet says of the product, set when the settings pages are
// built at the first activation of the main window.
extern bool GenericStyleSheet;
extern bool NewMultipacketing;
extern int ADFBufferLimit;
extern int ADFActionLimit;
extern int ADFCriteriaLimit;
