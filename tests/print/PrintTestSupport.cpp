/*
 * Test helpers that turn a PDF into what its printed pages show. pdftoppm renders the pages to
 * grayscale PGM files, and CutIntoBands crops each page to tall strips of ink. ZXingReader and
 * zbarimg then read Code 128 symbols from those strips, while pdftotext's bounding-box layout
 * gives each page's text lines. ReadPrintedBarcodes joins these: it maps each ZXingReader symbol
 * back to page pixels, notes whether zbarimg read the same text in that band, and takes as caption
 * the nearest text line above and to the left, following wrapped lines upward. Tools run through
 * ToolRun, which discards stderr and waits for the process before it is destroyed, so two tools
 * can run at once.
 */
#include "PrintTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// One run of a tool, started at once; Output waits for its end.
class ToolRun {
public:
    // The process starts here, so several runs can overlap until their output is asked for; only
    // stdout is kept.
    ToolRun(const QString &tool, const QStringList &arguments)
    {
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(tool, arguments);
    }
    ToolRun(const ToolRun &) = delete;
    ToolRun &operator=(const ToolRun &) = delete;
    // Waiting with no timeout means the QProcess is never destroyed while its tool still runs,
    // even when Output was never called.
    ~ToolRun() { process.waitForFinished(-1); }

    std::string Output()
    {
        process.waitForFinished(-1);
        return process.readAllStandardOutput().toStdString();
    }

private:
    QProcess process;
};

std::string RunTool(const QString &tool, const QStringList &arguments)
{
    // The temporary starts, is waited on and read in one expression, so this call runs one tool to
    // its end.
    return ToolRun(tool, arguments).Output();
}

// Cuts every page into the runs of inked rows that are tall enough for
// bars, each cut to its inked columns: the readers need not look at the
// white of the page. The print-out's module is at least 3 dots at 600 dpi,
// so bars stand at least 66 rows tall at 300 dpi; text lines are lower than
// 40 rows or close to it. The margins keep every symbol's quiet zone and
// whatever ink lies in it.
std::vector<Band> CutIntoBands(const std::vector<std::string> &images)
{
    constexpr int MinimumRows = 40;
    constexpr int Margin = 20;
    constexpr int SideMargin = 120;
    std::vector<Band> bands;
    for (std::size_t page = 0; page < images.size(); ++page) {
        // Converting to 8-bit gray lets one threshold, below 128, count as ink whatever format the
        // page file has.
        const QImage image = QImage(QString::fromStdString(images[page])).convertToFormat(QImage::Format_Grayscale8);
        // The first inked column of every row, -1 where the row is white.
        std::vector<int> firstInk(static_cast<std::size_t>(image.height()), -1);
        for (int y = 0; y < image.height(); ++y) {
            const uchar *row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                if (row[x] < 128) {
                    firstInk[static_cast<std::size_t>(y)] = x;
                    break;
                }
        }
        const auto inked = [&firstInk](int y) { return firstInk[static_cast<std::size_t>(y)] >= 0; };
        int y = 0;
        while (y < image.height()) {
            if (!inked(y)) {
                ++y;
                continue;
            }
            // The run of inked rows goes from first up to y, exclusive.
            const int first = y;
            while (y < image.height() && inked(y))
                ++y;
            // A run of, say, 30 rows is taken for text and dropped; y is already past it, so
            // scanning goes on below it.
            if (y - first < MinimumRows)
                continue;
            int leftInk = image.width();
            int rightInk = -1;
            for (int row = first; row < y; ++row) {
                leftInk = std::min(leftInk, firstInk[static_cast<std::size_t>(row)]);
                const uchar *pixels = image.constScanLine(row);
                // Each row is scanned from the right only down to the rightmost ink found so far,
                // since nothing left of it can widen the band.
                for (int x = image.width() - 1; x > rightInk; --x)
                    if (pixels[x] < 128) {
                        rightInk = x;
                        break;
                    }
            }
            // Margins are clamped to the image: ink on rows 100 to 199 gives top 80 and bottom
            // 220, and a run touching the top edge starts at row 0.
            const int top = std::max(0, first - Margin);
            const int bottom = std::min(image.height(), y + Margin);
            const int left = std::max(0, leftInk - SideMargin);
            // rightInk is the last inked column itself, hence the +1 before the margin is added.
            const int right = std::min(image.width(), rightInk + 1 + SideMargin);
            // The band index counts over all pages, so band file names stay distinct across one
            // call.
            const std::string file = images[page] + "-band" + std::to_string(bands.size()) + ".pgm";
            image.copy(left, top, right - left, bottom - top).save(QString::fromStdString(file));
            // The page and the crop's top-left corner are kept so reader coordinates can be moved
            // back into page pixels.
            bands.push_back({file, page, left, top});
        }
    }
    return bands;
}

QStringList ZbarArguments(const std::vector<std::string> &images)
{
    // Every symbology is switched off, then only Code 128 is switched back on; XML output keeps
    // the results grouped per file.
    QStringList arguments = {"--nodbus", "-q", "--xml", "-Sdisable", "-Scode128.enable"};
    for (const std::string &image : images)
        arguments << QString::fromStdString(image);
    return arguments;
}

// zbarimg's Code 128 texts of each file, in the order of the files, from
// its XML output.
std::vector<std::vector<std::string>> ParseZbarTexts(const std::vector<std::string> &images, const std::string &out)
{
    std::vector<std::vector<std::string>> texts(images.size());
    std::size_t at = 0;
    // Each source element opens one file's results; 14 is the length of the searched prefix, so at
    // lands on the file name.
    while ((at = out.find("<source href='", at)) != std::string::npos) {
        at += 14;
        const std::string file = out.substr(at, out.find('\'', at) - at);
        const std::size_t sourceEnd = out.find("</source>", at);
        // index starts one past the end, so results for a name not in the list are skipped; if a
        // name appears twice, the last match wins.
        std::size_t index = images.size();
        for (std::size_t i = 0; i < images.size(); ++i)
            if (images[i] == file)
                index = i;
        std::size_t data = at;
        // Only CDATA sections before this file's closing tag belong to it.
        while ((data = out.find("<![CDATA[", data)) != std::string::npos && data < sourceEnd) {
            data += 9;
            if (index < images.size())
                texts[index].push_back(out.substr(data, out.find("]]>", data) - data));
        }
        at = sourceEnd;
    }
    return texts;
}

std::vector<std::vector<std::string>> ZbarTexts(const std::vector<std::string> &images)
{
    if (images.empty())
        return {};
    return ParseZbarTexts(images, RunTool("zbarimg", ZbarArguments(images)));
}

// ZXingReader 1.4 trips an assertion (and loses every result) on an image
// that holds two symbols with the same text, and another one when it tries
// downscaled copies; so it reads bands at full size.
QStringList ZXingArguments(const std::vector<std::string> &images)
{
    QStringList arguments = {"-noscale", "-format", "Code128"};
    for (const std::string &image : images)
        arguments << QString::fromStdString(image);
    return arguments;
}

std::vector<std::vector<ZXingResult>> ParseZXingResults(const std::vector<std::string> &images, const std::string &out)
{
    std::vector<std::vector<ZXingResult>> results(images.size());
    // Text lines are filed under the image named by the latest matching File: line, starting from
    // the first image.
    std::size_t index = 0;
    ZXingResult *current = nullptr;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        // value drops the key and trims spaces on both sides of what follows.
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
        } else if (line.rfind("Text:", 0) == 0 && index < results.size()) {
            std::string text = value("Text:");
            // The surrounding quotes are removed, but only when both ends carry one.
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
            results[index].push_back({text});
            // current is taken again after every push_back, since push_back may move the vector's
            // elements.
            current = &results[index].back();
        } else if (current && line.rfind("Reader Initialisation/Programming", 0) == 0) {
            current->readerInit = true;
        } else if (current && line.rfind("Position:", 0) == 0) {
            // "Position:   225x145 564x145 564x363 225x363": the first corner
            // is the top-left one.
            const std::string corners = value("Position:");
            // atoi stops at the 'x', giving 225 in the example; the top is read just after the
            // first 'x', giving 145.
            current->left = std::atoi(corners.c_str());
            const std::size_t x = corners.find('x');
            if (x != std::string::npos)
                current->top = std::atoi(corners.c_str() + x + 1);
        }
        start = end + 1;
    }
    return results;
}

// A missing attribute reads as 0.0; a tag holding xMin="72.5" gives 72.5 for xMin.
double Attribute(const std::string &tag, const char *name)
{
    const std::string key = std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + key.size());
}

QStringList PageLinesArguments(const std::string &pdf)
{
    // The "-" output name sends the layout to stdout, where RunTool and ToolRun read it.
    return {"-bbox-layout", QString::fromStdString(pdf), "-"};
}

// The text lines of every page, in page order, from pdftotext's layout.
std::vector<std::vector<PageLine>> ParsePageLines(const std::string &out)
{
    std::vector<std::vector<PageLine>> pages;
    std::size_t at = 0;
    while (true) {
        const std::size_t page = out.find("<page ", at);
        const std::size_t lineAt = out.find("<line ", at);
        if (page == std::string::npos && lineAt == std::string::npos)
            break;
        // Whichever of the next page tag or line tag comes first decides the step; a page tag
        // starts a new, empty page.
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
            // A word's text lies between the end of its opening tag and its closing tag, and words
            // are joined with single spaces.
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
        // A line that comes before any page tag has no page to join and is dropped.
        if (!pages.empty())
            pages.back().push_back(line);
        at = end;
    }
    return pages;
}

// A wrapped text whose last line is lines[index]: the lines above it at the
// same x, one line step (125 layout units, 62.5 pixels at 300 dpi) apart.
std::string WrappedLineEndingAt(const std::vector<PageLine> &lines, int index)
{
    std::string text;
    // Each step prepends the current line, then looks for a line starting at the same x (within 1
    // unit) whose top is higher but less than 70 pixels away. A gap of 15 units is 62.5 pixels and
    // qualifies. Because every step moves strictly upward, the walk ends once no such line is
    // found.
    while (index >= 0) {
        text = text.empty() ? lines[static_cast<std::size_t>(index)].text
                            : lines[static_cast<std::size_t>(index)].text + " " + text;
        const PageLine &current = lines[static_cast<std::size_t>(index)];
        int above = -1;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::abs(lines[i].xMin - current.xMin) < 1.0 && lines[i].yMin < current.yMin &&
                (current.yMin - lines[i].yMin) * 300.0 / 72.0 < 70.0)
                above = static_cast<int>(i);
        // If several lines qualify, the one latest in the page's list is taken.
        index = above;
    }
    return text;
}

} // namespace

bool ToolAvailable(const char *tool)
{
    // Only the executable search path is checked; the tool itself is not run.
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

std::vector<std::string> RenderPages(const std::string &pdf, int dotsPerInch)
{
    const QString prefix = QString::fromStdString(pdf) + "-page";
    // pdftoppm writes one prefix-N.pgm per page next to the PDF.
    RunTool("pdftoppm", {"-r", QString::number(dotsPerInch), "-gray", QString::fromStdString(pdf), prefix});
    // pdftoppm pads the page numbers to one width, so the names sort in
    // page order.
    const QFileInfo info(prefix);
    // The anchored pattern keeps only this PDF's page files, not band crops or other files in the
    // directory.
    const QRegularExpression page("^" + QRegularExpression::escape(info.fileName()) + "-\\d+\\.pgm$");
    QStringList names = info.dir().entryList(QDir::Files, QDir::Name);
    std::vector<std::string> files;
    for (const QString &name : names)
        if (page.match(name).hasMatch())
            files.push_back(info.dir().filePath(name).toStdString());
    return files;
}

BandReadings ReadBands(const std::vector<std::string> &pageImages)
{
    BandReadings readings;
    readings.bands = CutIntoBands(pageImages);
    std::vector<std::string> images;
    for (const Band &band : readings.bands)
        images.push_back(band.file);
    // Both reading lists have one entry per band even when there are no bands, so callers can
    // index them by band.
    readings.zxing.resize(images.size());
    readings.zbar.resize(images.size());
    if (images.empty())
        return readings;
    // Both readers are started before either is waited on, so they run side by side over the same
    // band files.
    ToolRun zxing("ZXingReader", ZXingArguments(images));
    ToolRun zbar("zbarimg", ZbarArguments(images));
    readings.zxing = ParseZXingResults(images, zxing.Output());
    readings.zbar = ParseZbarTexts(images, zbar.Output());
    for (std::size_t i = 0; i < readings.bands.size(); ++i)
        for (ZXingResult &result : readings.zxing[i]) {
            // Only ZXingReader positions are shifted from band to page pixels; zbarimg gives only
            // texts.
            result.left += readings.bands[i].left;
            result.top += readings.bands[i].top;
        }
    return readings;
}

std::vector<std::string> BarcodeTexts(const std::string &pdf)
{
    std::vector<std::string> images;
    // Only zbarimg is used here; its texts are flattened in band order, which follows page order
    // and top-to-bottom order within a page.
    for (const Band &band : CutIntoBands(RenderPages(pdf)))
        images.push_back(band.file);
    std::vector<std::string> texts;
    for (const std::vector<std::string> &band : ZbarTexts(images))
        texts.insert(texts.end(), band.begin(), band.end());
    return texts;
}

std::vector<std::vector<PageLine>> PageLines(const std::string &pdf)
{
    return ParsePageLines(RunTool("pdftotext", PageLinesArguments(pdf)));
}

// Runs of spaces shrink to one and trailing spaces go, while a single leading space stays: "a  b "
// becomes "a b".
std::string Collapsed(const std::string &text)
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

std::vector<PrintedBarcode> ReadPrintedBarcodes(const std::string &pdf, std::vector<std::string> *pageImages)
{
    std::vector<PrintedBarcode> found;
    std::string previousPageLast;
    // pdftotext is started first so its layout is produced while the pages render and are read.
    ToolRun text("pdftotext", PageLinesArguments(pdf));
    const std::vector<std::string> images = RenderPages(pdf);
    if (pageImages)
        *pageImages = images;
    const std::vector<std::vector<PageLine>> pageLines = ParsePageLines(text.Output());
    const BandReadings readings = ReadBands(images);
    // Each symbol with what zbarimg read in its own band.
    std::vector<std::vector<std::pair<ZXingResult, bool>>> symbols(images.size());
    for (std::size_t band = 0; band < readings.bands.size(); ++band) {
        const std::vector<std::string> &zbar = readings.zbar[band];
        for (const ZXingResult &result : readings.zxing[band])
            symbols[readings.bands[band].page].emplace_back(result, std::find(zbar.begin(), zbar.end(), result.text) !=
                                                                        zbar.end());
    }
    // Only pages present in both the images and the layout are matched.
    for (std::size_t page = 0; page < images.size() && page < pageLines.size(); ++page) {
        const std::vector<PageLine> &lines = pageLines[page];
        std::vector<std::pair<ZXingResult, bool>> &results = symbols[page];
        // A stable sort orders symbols top to bottom and keeps the readers' order for symbols
        // sharing a top.
        std::stable_sort(results.begin(), results.end(),
                         [](const auto &a, const auto &b) { return a.first.top < b.first.top; });
        for (const auto &[result, zbarRead] : results) {
            PrintedBarcode barcode;
            barcode.page = static_cast<int>(page) + 1;
            barcode.data = result.text;
            barcode.readerInit = result.readerInit;
            barcode.zbarRead = zbarRead;
            barcode.left = result.left;
            barcode.top = result.top;
            double bestBottom = -1;
            int best = -1;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Layout units are points, so multiplying by 300/72 gives pixels at 300 dpi, the
                // scale the symbol positions must share.
                const double left = lines[i].xMin * 300.0 / 72.0;
                const double bottom = lines[i].yMax * 300.0 / 72.0;
                // A caption line starts at most 150 pixels left of the symbol's left edge, no
                // further right than that edge, and ends above the symbol's top; the lowest such
                // line wins. For a symbol at left 225, a line at xMin 40 points (166.7 pixels)
                // qualifies.
                if (left <= result.left && left >= result.left - 150 && bottom <= result.top && bottom > bestBottom) {
                    bestBottom = bottom;
                    best = static_cast<int>(i);
                }
            }
            barcode.captionOnPage = best >= 0;
            if (best >= 0)
                barcode.caption = WrappedLineEndingAt(lines, best);
            // With no caption on this page, the last text of the previous page is used, for a
            // symbol pushed past a page break.
            if (barcode.caption.empty())
                barcode.caption = previousPageLast;
            found.push_back(barcode);
        }
        // The lowest line on the page, by its bottom, gives the text carried over to the next
        // page's uncaptioned symbols.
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
