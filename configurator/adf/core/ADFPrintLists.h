#pragma once

#include <string>
#include <vector>

// What the print-out prints for the ADF rules, rebuilt from the rule store on
// every call, last rule first.

// Without programming barcodes: one text line per entry.
extern std::vector<std::string> ADFPrintText;
extern int ADFPrintTextCount;
void BuildADFPrintText();

// With programming barcodes: per rule the rule's name, the number n of
// entries that follow, then n entries alternating caption and barcode data
// ("6C1" for a criterion or "6A1" for an action, the number of hexadecimal
// digits that follow, then the item's nibbles as upper-case digits).
extern std::vector<std::string> ADFBarcodeList;
extern int ADFBarcodeListCount;
void BuildADFBarcodeList();

// Every ADF reset empties both lists.
void ClearADFPrintLists();
