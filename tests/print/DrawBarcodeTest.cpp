#include "print/DrawBarcode.h"

#include "print/core/Code128.h"

#include "platform/Printer.h"

#include "PrintTestSupport.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// An image that reports the given resolution to the painter, as a printer
// page does.
QImage Page(int dotsPerInch, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = static_cast<int>(dotsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// Runs of dark and light pixels along one row, from the first dark pixel.
std::vector<int> Runs(const QImage &image, int row)
{
    std::vector<int> runs;
    bool dark = true;
    int length = 0;
    bool started = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool pixelDark = qGray(image.pixel(x, row)) < 128;
        if (!started) {
            if (!pixelDark)
                continue;
            started = true;
        }
        if (pixelDark == dark) {
            ++length;
        } else {
            runs.push_back(length);
            dark = pixelDark;
            length = 1;
        }
    }
    if (started && dark)
        runs.push_back(length);
    return runs;
}

struct GeometryCase {
    int dotsPerInch;
    int module; // dots per inch / 60, at least 1
};

// The module is a sixtieth of an inch: 10 dots at 600 dpi, 5 at 300,
// 1 at 119 (integer division).
const GeometryCase GeometryCases[] = {{600, 10}, {300, 5}, {119, 1}, {50, 1}};

TEST(DrawBarcodeTest, BarsAreTheWidthsTimesTheModule)
{
    for (const GeometryCase &row : GeometryCases) {
        QImage image = Page(row.dotsPerInch, 1400, 900);
        QPainter painter(&image);
        painter.setFont(QFont("Arial", 11));
        EXPECT_EQ(BarcodeModule(painter), row.module) << row.dotsPerInch;
        const int textHeight = painter.fontMetrics().height();
        // "80": 108 modules between the quiet zones' outer edges.
        const QPoint end = DrawBarcode("80", 10, 200, painter);
        painter.end();
        EXPECT_EQ(end, QPoint(10 + 108 * row.module, 200 + 54 * row.module + textHeight)) << row.dotsPerInch;

        // The top edge lies 110 dots above y; bars from 5 to 49 modules down.
        const int top = 200 - 110;
        const std::vector<int> bars = Runs(image, top + 5 * row.module + 1);
        const BarcodeWidths widths = EncodeCode128("80");
        std::vector<int> expected;
        for (int i = 1; i < widths.count - 1; ++i)
            expected.push_back(widths.widths[static_cast<std::size_t>(i)] * row.module);
        EXPECT_EQ(bars, expected) << row.dotsPerInch;
        EXPECT_TRUE(Runs(image, top + 5 * row.module - 1).empty()) << "white band above the bars";
        EXPECT_TRUE(Runs(image, top + 49 * row.module).empty()) << "white band below the bars";
        // The first bar starts after the 20-module quiet zone.
        int firstDark = -1;
        for (int x = 0; x < image.width() && firstDark < 0; ++x)
            if (qGray(image.pixel(x, top + 5 * row.module)) < 128)
                firstDark = x;
        EXPECT_EQ(firstDark, 10 + 20 * row.module) << row.dotsPerInch;
    }
}

TEST(DrawBarcodeTest, UnencodableTextDrawsNothingAndIsLogged)
{
    static std::vector<std::string> logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.push_back(message.toStdString()); });
    QImage image = Page(600, 600, 400);
    QPainter painter(&image);
    const QPoint end = DrawBarcode(std::string("A\x01", 2), 20, 200, painter);
    painter.end();
    qInstallMessageHandler(previous);
    EXPECT_EQ(end, QPoint(20, 200));
    EXPECT_TRUE(Runs(image, 150).empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("character code 1 at position 1 is not in code set B"), std::string::npos) << logged[0];
}

TEST(DrawBarcodeTest, ReadersDecodeThePrintedSymbols)
{
    for (const char *tool : {"pdftoppm", "zbarimg", "ZXingReader"})
        if (!ToolAvailable(tool))
            GTEST_SKIP() << tool << " is not installed";
    TempDir folder;
    setenv("QUILLET_PRINT_PDF", folder.Path().c_str(), 1);
    // The fixed programming barcodes, the longest data text and every
    // character of code set B that a data text can hold.
    std::string allCharacters;
    for (int code = 32; code < 127; ++code)
        allCharacters += static_cast<char>(code);
    const std::vector<std::string> texts = {
        "80", "4", "7B1211", "SXSAC10101016", "SXAAH200004", allCharacters.substr(0, 48), allCharacters.substr(48)};
    {
        Platform::Printer printer;
        ASSERT_TRUE(printer.ChoosePrinter(nullptr, 1));
        QPainter painter;
        ASSERT_TRUE(printer.BeginDocument(painter, "Quillet"));
        EXPECT_EQ(printer.Metrics().dotsPerInchX, 600);
        // The longer texts at a smaller module, as the layout shrinks them.
        int y = 200;
        for (const std::string &text : texts) {
            const int module = text.size() > 20 ? 4 : 0;
            y = DrawBarcode(text, 100, y, painter, module).y() + 250;
        }
        printer.EndDocument(painter);
        ASSERT_EQ(printer.LastPdfFile(), folder.File("Quillet-0001.pdf"));
    }
    unsetenv("QUILLET_PRINT_PDF");
    const std::vector<std::string> pages = RenderPages(folder.File("Quillet-0001.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    // Both readers read the bands of the page, as the print-out tests read
    // them.
    const BandReadings readings = ReadBands(pages);
    std::vector<std::string> zbar;
    std::vector<std::string> zxingTexts;
    for (std::size_t band = 0; band < readings.bands.size(); ++band) {
        zbar.insert(zbar.end(), readings.zbar[band].begin(), readings.zbar[band].end());
        for (const ZXingResult &result : readings.zxing[band]) {
            zxingTexts.push_back(result.text);
            EXPECT_TRUE(result.readerInit) << "FNC3 not seen in " << result.text;
        }
    }
    std::vector<std::string> expected = texts;
    std::sort(zbar.begin(), zbar.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(zbar, expected);
    std::sort(zxingTexts.begin(), zxingTexts.end());
    EXPECT_EQ(zxingTexts, expected);
}

} // namespace
