#pragma once

// Real barcode readers as the oracle of the print-out: a PDF page is
// rendered with pdftoppm and read back with zbarimg (text and check symbol)
// and ZXingReader (which also reports FNC3 as reader initialisation).
#include <QImage>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include <string>
#include <vector>

inline bool ToolAvailable(const char *tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

inline std::string RunTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // However long a loaded machine takes: a reader cut off early reads
    // nothing and fails the page. A tool that never ends meets the test
    // run's own time-out.
    process.waitForFinished(-1);
    return process.readAllStandardOutput().toStdString();
}

inline int PdfPageCount(const std::string &pdf)
{
    const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// Renders every page in grey at the resolution as uncompressed PGM files
// (quick to write and to read); returns them in page order.
inline std::vector<std::string> RenderPages(const std::string &pdf, int dotsPerInch = 300)
{
    const QString prefix = QString::fromStdString(pdf) + "-page";
    RunTool("pdftoppm", {"-r", QString::number(dotsPerInch), "-gray", QString::fromStdString(pdf), prefix});
    const int pages = PdfPageCount(pdf);
    std::vector<std::string> files;
    const int digits = pages >= 100 ? 3 : pages >= 10 ? 2 : 1;
    for (int page = 1; page <= pages; ++page)
        files.push_back((prefix + QString("-%1.pgm").arg(page, digits, 10, QChar('0'))).toStdString());
    return files;
}

// zbarimg's Code 128 texts of each file, in the order of the files.
inline std::vector<std::vector<std::string>> ZbarTexts(const std::vector<std::string> &images)
{
    QStringList arguments = {"--nodbus", "-q", "--xml", "-Sdisable", "-Scode128.enable"};
    for (const std::string &image : images)
        arguments << QString::fromStdString(image);
    const std::string out = RunTool("zbarimg", arguments);
    std::vector<std::vector<std::string>> texts(images.size());
    std::size_t at = 0;
    while ((at = out.find("<source href='", at)) != std::string::npos) {
        at += 14;
        const std::string file = out.substr(at, out.find('\'', at) - at);
        const std::size_t sourceEnd = out.find("</source>", at);
        std::size_t index = images.size();
        for (std::size_t i = 0; i < images.size(); ++i)
            if (images[i] == file)
                index = i;
        std::size_t data = at;
        while ((data = out.find("<![CDATA[", data)) != std::string::npos && data < sourceEnd) {
            data += 9;
            if (index < images.size())
                texts[index].push_back(out.substr(data, out.find("]]>", data) - data));
        }
        at = sourceEnd;
    }
    return texts;
}

struct ZXingResult {
    std::string text;
    bool readerInit = false;
    int left = -1; // the symbol's top-left corner in pixels
    int top = -1;
};

// ZXingReader 1.4 trips an assertion (and loses every result) on a page
// that holds two symbols with the same text, and another one when it tries
// downscaled copies; so each page is cut into bands of inked rows, each
// band read at full size, and the positions moved back onto the page.
struct Band {
    std::string file;
    std::size_t page;
    int top;
};

inline std::vector<Band> CutIntoBands(const std::vector<std::string> &images)
{
    constexpr int Padding = 20;
    std::vector<Band> bands;
    for (std::size_t page = 0; page < images.size(); ++page) {
        const QImage image = QImage(QString::fromStdString(images[page])).convertToFormat(QImage::Format_Grayscale8);
        std::vector<bool> inked(static_cast<std::size_t>(image.height()), false);
        for (int y = 0; y < image.height(); ++y) {
            const uchar *row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                if (row[x] < 128) {
                    inked[static_cast<std::size_t>(y)] = true;
                    break;
                }
        }
        int y = 0;
        while (y < image.height()) {
            if (!inked[static_cast<std::size_t>(y)]) {
                ++y;
                continue;
            }
            const int first = y;
            while (y < image.height() && inked[static_cast<std::size_t>(y)])
                ++y;
            // Bars are at least 44 modules tall; text lines are lower.
            if (y - first < 40)
                continue;
            const int top = std::max(0, first - Padding);
            const int bottom = std::min(image.height(), y + Padding);
            const std::string file = images[page] + "-band" + std::to_string(bands.size()) + ".pgm";
            image.copy(0, top, image.width(), bottom - top).save(QString::fromStdString(file));
            bands.push_back({file, page, top});
        }
    }
    return bands;
}

inline std::vector<std::vector<ZXingResult>> ZXingResults(const std::vector<std::string> &pageImages)
{
    const std::vector<Band> bandList = CutIntoBands(pageImages);
    std::vector<std::string> images;
    for (const Band &band : bandList)
        images.push_back(band.file);
    QStringList arguments = {"-noscale", "-format", "Code128"};
    for (const std::string &image : images)
        arguments << QString::fromStdString(image);
    const std::string out = RunTool("ZXingReader", arguments);
    std::vector<std::vector<ZXingResult>> bandResults(images.size());
    std::size_t index = 0;
    ZXingResult *current = nullptr;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        auto value = [&line](const std::string &key) {
            std::string rest = line.substr(key.size());
            rest.erase(0, rest.find_first_not_of(' '));
            while (!rest.empty() && rest.back() == ' ')
                rest.pop_back();
            return rest;
        };
        if (line.rfind("File:", 0) == 0) {
            const std::string file = value("File:");
            for (std::size_t i = 0; i < images.size(); ++i)
                if (images[i] == file)
                    index = i;
        } else if (line.rfind("Text:", 0) == 0 && index < bandResults.size()) {
            std::string text = value("Text:");
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
            bandResults[index].push_back({text});
            current = &bandResults[index].back();
        } else if (current && line.rfind("Reader Initialisation/Programming", 0) == 0) {
            current->readerInit = true;
        } else if (current && line.rfind("Position:", 0) == 0) {
            // "Position:   225x145 564x145 564x363 225x363": the first corner
            // is the top-left one.
            const std::string corners = value("Position:");
            current->left = std::atoi(corners.c_str());
            const std::size_t x = corners.find('x');
            if (x != std::string::npos)
                current->top = std::atoi(corners.c_str() + x + 1);
        }
        start = end + 1;
    }
    std::vector<std::vector<ZXingResult>> results(pageImages.size());
    for (std::size_t i = 0; i < bandList.size(); ++i)
        for (ZXingResult result : bandResults[i]) {
            result.top += bandList[i].top;
            results[bandList[i].page].push_back(result);
        }
    return results;
}

// One text line of a page as pdftotext lays it out, in points; the words
// joined by single blanks.
struct PageLine {
    std::string text;
    double xMin = 0;
    double yMin = 0;
    double yMax = 0;
};

inline double Attribute(const std::string &tag, const char *name)
{
    const std::string key = std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + key.size());
}

// The text lines of every page, in page order.
inline std::vector<std::vector<PageLine>> PageLines(const std::string &pdf)
{
    const std::string out = RunTool("pdftotext", {"-bbox-layout", QString::fromStdString(pdf), "-"});
    std::vector<std::vector<PageLine>> pages;
    std::size_t at = 0;
    while (true) {
        const std::size_t page = out.find("<page ", at);
        const std::size_t lineAt = out.find("<line ", at);
        if (page == std::string::npos && lineAt == std::string::npos)
            break;
        if (page != std::string::npos && (lineAt == std::string::npos || page < lineAt)) {
            pages.emplace_back();
            at = page + 6;
            continue;
        }
        const std::size_t end = out.find("</line>", lineAt);
        const std::string block = out.substr(lineAt, end - lineAt);
        PageLine line;
        line.xMin = Attribute(block, "xMin");
        line.yMin = Attribute(block, "yMin");
        line.yMax = Attribute(block, "yMax");
        std::size_t word = 0;
        while ((word = block.find("<word ", word)) != std::string::npos) {
            const std::size_t open = block.find('>', word) + 1;
            const std::size_t close = block.find("</word>", open);
            if (!line.text.empty())
                line.text += ' ';
            line.text += block.substr(open, close - open);
            word = close;
        }
        // pdftotext writes XML: the few entities our texts can hold.
        for (const auto &[entity, character] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                                {"&lt;", "<"},
                                                {"&gt;", ">"},
                                                {"&quot;", "\""},
                                                {"&apos;", "'"}}) {
            std::size_t found = 0;
            while ((found = line.text.find(entity, found)) != std::string::npos)
                line.text.replace(found, entity.size(), character);
        }
        if (!pages.empty())
            pages.back().push_back(line);
        at = end;
    }
    return pages;
}

// Blank runs become single blanks, as pdftotext reads them back.
inline std::string Collapsed(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A wrapped text whose last line is lines[index]: the lines above it at the
// same x, one line step (125 layout units, 62.5 pixels at 300 dpi) apart.
inline std::string WrappedLineEndingAt(const std::vector<PageLine> &lines, int index)
{
    std::string text;
    while (index >= 0) {
        text = text.empty() ? lines[static_cast<std::size_t>(index)].text
                            : lines[static_cast<std::size_t>(index)].text + " " + text;
        const PageLine &current = lines[static_cast<std::size_t>(index)];
        int above = -1;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::abs(lines[i].xMin - current.xMin) < 1.0 && lines[i].yMin < current.yMin &&
                (current.yMin - lines[i].yMin) * 300.0 / 72.0 < 70.0)
                above = static_cast<int>(i);
        index = above;
    }
    return text;
}

// A printed barcode with the text line it stands under.
struct PrintedBarcode {
    int page = 0;
    std::string caption;
    std::string data;
    bool readerInit = false;
    bool zbarRead = false; // zbarimg read the same text on the page (check symbol right)
    int left = 0;          // pixels at 300 dpi
    int top = 0;
};

// Reads every barcode of every page (rendered at 300 dpi) in print order
// and pairs each with the nearest line above it that starts at most 150
// pixels to its left. A barcode that opens a page after its caption has
// been printed at the bottom of the page before gets that page's last line.
inline std::vector<PrintedBarcode> ReadPrintedBarcodes(const std::string &pdf)
{
    std::vector<PrintedBarcode> found;
    std::string previousPageLast;
    const std::vector<std::vector<PageLine>> pageLines = PageLines(pdf);
    const std::vector<std::string> images = RenderPages(pdf);
    std::vector<std::vector<ZXingResult>> zxing = ZXingResults(images);
    std::vector<std::vector<std::string>> zbar = ZbarTexts(images);
    for (std::size_t page = 0; page < images.size() && page < pageLines.size(); ++page) {
        const std::vector<PageLine> &lines = pageLines[page];
        std::vector<ZXingResult> &results = zxing[page];
        std::sort(results.begin(), results.end(),
                  [](const ZXingResult &a, const ZXingResult &b) { return a.top < b.top; });
        for (const ZXingResult &result : results) {
            PrintedBarcode barcode;
            barcode.page = static_cast<int>(page) + 1;
            barcode.data = result.text;
            barcode.readerInit = result.readerInit;
            barcode.left = result.left;
            barcode.top = result.top;
            // zbarimg reports two equal symbols of one page once.
            barcode.zbarRead = std::find(zbar[page].begin(), zbar[page].end(), result.text) != zbar[page].end();
            double bestBottom = -1;
            int best = -1;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const double left = lines[i].xMin * 300.0 / 72.0;
                const double bottom = lines[i].yMax * 300.0 / 72.0;
                if (left <= result.left && left >= result.left - 150 && bottom <= result.top && bottom > bestBottom) {
                    bestBottom = bottom;
                    best = static_cast<int>(i);
                }
            }
            if (best >= 0)
                barcode.caption = WrappedLineEndingAt(lines, best);
            if (barcode.caption.empty())
                barcode.caption = previousPageLast;
            found.push_back(barcode);
        }
        double lowest = -1;
        int last = -1;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].yMax > lowest) {
                lowest = lines[i].yMax;
                last = static_cast<int>(i);
            }
        previousPageLast = last >= 0 ? WrappedLineEndingAt(lines, last) : std::string();
    }
    return found;
}
