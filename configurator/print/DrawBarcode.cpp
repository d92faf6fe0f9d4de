/*
 * Draws Code 128 programming barcodes on a printer page, sized in modules of printer dots.
 * BarcodeModule takes the module from the device's horizontal logical dots per inch. BarcodeWidth
 * and BarcodeHeight give the size the encoded element widths and the fixed bands take. DrawBarcode
 * paints a white box of that size and fills black bars into it.
 */
#include "print/DrawBarcode.h"

#include "print/core/Code128.h"

#include "platform/Win1252.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>

namespace {

constexpr int ModulesPerInch = 60;
constexpr int TopBandModules = 5;
constexpr int BarModules = 44;
constexpr int BottomBandModules = 5;

} // namespace

int BarcodeModule(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    const int dotsPerInch = device ? device->logicalDpiX() : 0;
    // At 600 dpi this gives 10 dots per module; a device under 60 dpi, or no device at all, gives
    // the minimum of 1.
    return std::max(1, dotsPerInch / ModulesPerInch);
}

int BarcodeWidth(const std::string &text, int module)
{
    return EncodeCode128(text).TotalModules() * module;
}

int BarcodeHeight(const QPainter &painter, int module)
{
    // The band below the bars leaves room for a text line in the caption's
    // font; the text itself is never printed.
    const int textHeight = QFontMetrics(painter.font(), painter.device()).height();
    // With a module of 10 this is (5 + 44 + 5) * 10 = 540 dots plus one text line.
    return (TopBandModules + BarModules + BottomBandModules) * module + textHeight;
}

QPoint DrawBarcode(const std::string &text, int x, int y, QPainter &painter, int module)
{
    const BarcodeWidths widths = EncodeCode128(text);
    // A count of 0 means the text was refused by the encoder, and Code128Refusal gives the reason
    // for the log.
    if (widths.count == 0) {
        qWarning("Programming barcode not drawn: %s: \"%s\"", Code128Refusal(text).c_str(), qPrintable(FromAnsi(text)));
        return QPoint(x, y);
    }
    if (module <= 0)
        module = BarcodeModule(painter);
    const int width = widths.TotalModules() * module;
    const int height = BarcodeHeight(painter, module);
    // The box starts BarcodeTopOffset above y, yet the returned corner adds the height to y, not
    // to top.
    const int top = y - BarcodeTopOffset;

    painter.save();
    // With antialiasing off, bar edges are not blended with the white around them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(x, top, width, height), Qt::white);
    int left = x;
    for (int position = 0; position < widths.count; ++position) {
        const int elementWidth = widths.widths[static_cast<std::size_t>(position)] * module;
        // Elements alternate starting with a space at position 0: only odd positions, the bars,
        // are filled, and the white box already shows the spaces.
        if (position % 2 == 1)
            painter.fillRect(QRect(left, top + TopBandModules * module, elementWidth, BarModules * module), Qt::black);
        left += elementWidth;
    }
    painter.restore();
    return QPoint(x + width, y + height);
}
