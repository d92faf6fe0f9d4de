#pragma once

#include <QPoint>

#include <string>

class QPainter;

// A programming barcode on the printer page, in printer dots. The module is
// a sixtieth of an inch (the printer's dots per inch / 60), at least one
// dot; above the bars a white band of 5 modules, bars of 44 modules, below
// them 5 modules and the height of a text line in the painter's font.
int BarcodeModule(const QPainter &painter);
int BarcodeWidth(const std::string &text, int module);
int BarcodeHeight(const QPainter &painter, int module);

// Draws the barcode of a data text with its top-left corner at
// (x, y - 110) and returns (x + width, y + height). A module of 0 takes
// BarcodeModule. A text that cannot be encoded draws nothing, is logged,
// and returns (x, y).
QPoint DrawBarcode(const std::string &text, int x, int y, QPainter &painter, int module = 0);

// How far above the y passed in the barcode's top edge lies.
constexpr int BarcodeTopOffset = 110;
