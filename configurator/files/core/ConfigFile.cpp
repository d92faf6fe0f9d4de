/*
 * Writes and reads the configuration file text: a product or generic header, File Info (name,
 * date, notes), the parameter and ADF images each as a decimal length, one separator and the raw
 * bytes, the three ADF size numbers, and a CRC-16 trailer. WriteConfigFile and ConfigReader must
 * agree byte for byte: the reader steps over exactly one byte where the writer puts a blank or
 * line feed, and never skips runs of blanks. ReadConfigFile runs one reader over the string
 * section by section into a ConfigFileRead. Some malformed sections mark it Corrupt with a problem
 * text, and any section may end the reading early. ProductHeaderMatches compares a read header
 * with this program's identity.
 */
#include "files/core/ConfigFile.h"

#include "comm/core/Crc16.h"
#include "files/core/CrcTrailer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Written after every notes line; the reader splits the notes on it.
constexpr char NotesLineEnd = 11; // vertical tab
// The reader takes exactly this many revision bytes, and ProductHeaderMatches accepts only an
// identity revision of this length.
constexpr std::size_t RevisionLength = 5;

std::string Decimal(long long number)
{
    return std::to_string(number);
}

std::string ImageText(const ImageBytes &image)
{
    return std::string(image.begin(), image.end());
}

bool IsWhiteSpace(unsigned char byte)
{
    // The six bytes isspace accepts in the C locale, with no dependence on the current locale.
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// Reads the file byte by byte, as the sections ask; nothing skips blanks.
class ConfigReader {
public:
    explicit ConfigReader(const std::string &bytes) : bytes(bytes) {}

    ConfigFileRead Read()
    {
        // Bytes outside a section header are passed over until the next '['; unknown sections,
        // [CRC] among them, are skipped this way.
        while (!AtEnd() && read.status == ConfigFileRead::Status::Read) {
            if (Next() != '[')
                continue;
            std::string name;
            while (!AtEnd() && Peek() != ']')
                name += Next();
            // A '[' with no ']' before the end ends the reading with what was read so far.
            if (AtEnd())
                break;
            Skip();
            if (!ReadSection(name))
                break;
        }
        // Read once: the notes and images go to the caller without a copy.
        return std::move(read);
    }

private:
    bool AtEnd() const { return at >= bytes.size(); }
    char Peek() const { return bytes[at]; }
    char Next() { return bytes[at++]; }
    void Skip()
    {
        if (!AtEnd())
            ++at;
    }

    // Returns false so a section can end the reading with return Corrupt(...); the problem text is
    // kept for the caller.
    bool Corrupt(const std::string &problem)
    {
        read.status = ConfigFileRead::Status::Corrupt;
        read.problem = problem;
        return false;
    }

    // Bytes up to the next white-space byte, which stays unread.
    std::string Word()
    {
        std::string word;
        while (!AtEnd() && !IsWhiteSpace(static_cast<unsigned char>(Peek())))
            word += Next();
        return word;
    }

    std::string Line()
    {
        std::string line;
        while (!AtEnd() && Peek() != '\n')
            line += Next();
        // The line feed is consumed and is not part of the line.
        Skip();
        return line;
    }

    // A decimal number with an optional sign. False when there are no
    // digits or the number does not fit an int.
    bool Number(long long &number)
    {
        bool negative = false;
        if (!AtEnd() && (Peek() == '-' || Peek() == '+'))
            negative = Next() == '-';
        if (AtEnd() || Peek() < '0' || Peek() > '9')
            return false;
        long long value = 0;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            value = value * 10 + (Next() - '0');
            // Stops once the magnitude passes INT_MAX + 1, so long digit runs cannot overflow,
            // while INT_MAX + 1 itself stays allowed for INT_MIN. Example: -2147483648 reads
            // 2147483648, negates to INT_MIN and passes; +2147483648 reads the same but fails the
            // range check below.
            if (value > static_cast<long long>(INT_MAX) + 1)
                return false;
        }
        number = negative ? -value : value;
        return number >= INT_MIN && number <= INT_MAX;
    }

    // Returns false when the reading ends here.
    bool ReadSection(const std::string &name)
    {
        if (name == "Generic")
            return ReadGeneric();
        if (name == "Product")
            return ReadProduct();
        if (name == "FileInfo")
            return ReadFileInfo();
        if (name == "Parameters")
            return ReadImage(read.parameterImage, name);
        if (name == "ADFParameters")
            return ReadImage(read.adfImage, name);
        if (name == "CADFSize")
            return ReadADFSizes();
        return true;
    }

    bool ReadGeneric()
    {
        // Skips the line feed after ']'.
        Skip();
        ConfigProductHeader header;
        header.generic = true;
        // To the end of the line: a style-sheet name may hold blanks.
        header.styleSheetFileName = Line();
        read.products.push_back(header);
        // A file that ends right after the header ends the reading; the header is still kept.
        return !AtEnd();
    }

    bool ReadProduct()
    {
        ConfigProductHeader header;
        Skip();
        // Exactly RevisionLength bytes are taken as they stand, blanks included.
        for (std::size_t count = 0; count < RevisionLength && !AtEnd(); ++count)
            header.revision += Next();
        std::string *variants[] = {&header.variant1, &header.variant2, &header.variant3};
        for (std::string *variant : variants) {
            // One separator byte before each word: the blank after the revision, then the line
            // feeds the writer puts between the variants.
            Skip();
            *variant = Word();
        }
        read.products.push_back(header);
        return !AtEnd();
    }

    bool ReadFileInfo()
    {
        // Skips the line feed after ']'; the keys may come in any order, each read up to its '='.
        Skip();
        for (;;) {
            std::string key;
            while (!AtEnd() && Peek() != '=')
                key += Next();
            if (AtEnd())
                return false;
            Skip();
            if (key == "FileName") {
                read.fileName = Line();
            } else if (key == "Date") {
                if (!ReadDate())
                    return false;
            } else if (key == "Notes") {
                ReadNotes();
                // Notes end File Info: nothing after them is read as a key.
                return !AtEnd();
            } else {
                return Corrupt("unknown File Info key");
            }
        }
    }

    bool ReadDate()
    {
        long long parts[3] = {};
        for (long long &part : parts) {
            // Three numbers, each followed by exactly one separator byte (blank, blank, line feed
            // as written).
            if (!Number(part))
                return Corrupt("date is no number");
            Skip();
        }
        const ConfigDate date{static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2])};
        if (!IsValidConfigDate(date))
            return Corrupt("no calendar date");
        read.date = date;
        return true;
    }

    // Each run of bytes up to a character 11 is one line; a line feed where
    // the next line would begin ends the notes and the File Info.
    void ReadNotes()
    {
        std::vector<std::string> lines;
        while (!AtEnd()) {
            if (Peek() == '\n') {
                Skip();
                break;
            }
            // A line may be as long as the file: it is taken whole, not byte
            // by byte. A line feed ends it only before its character 11.
            const std::size_t lineEnd = std::min(bytes.find(NotesLineEnd, at), bytes.size());
            const void *feed = std::memchr(bytes.data() + at, '\n', lineEnd - at);
            const std::size_t stop =
                feed ? static_cast<std::size_t>(static_cast<const char *>(feed) - bytes.data()) : lineEnd;
            lines.emplace_back(bytes, at, stop - at);
            at = stop;
            if (!AtEnd() && Peek() == NotesLineEnd)
                Skip();
        }
        read.notes = std::move(lines);
    }

    bool ReadImage(std::optional<ImageBytes> &image, const std::string &name)
    {
        Skip();
        long long length = 0;
        if (!Number(length))
            return Corrupt(name + " length is no number");
        if (length < 0)
            return Corrupt(name + " length is negative");
        if (AtEnd())
            return Corrupt(name + " ends before its bytes");
        Skip();
        // The subtraction cannot wrap: the end check above leaves at no greater than the size
        // after Skip.
        if (static_cast<unsigned long long>(length) > bytes.size() - at)
            return Corrupt(name + " length exceeds the file");
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        // The bytes are taken by count, so a '[' or line feed inside an image is never read as
        // structure.
        image = ImageBytes(first, first + static_cast<std::ptrdiff_t>(length));
        at += static_cast<std::size_t>(length);
        return true;
    }

    bool ReadADFSizes()
    {
        ADFSizes sizes;
        int *numbers[] = {&sizes.total, &sizes.largestAction, &sizes.largestCriteria};
        for (int *number : numbers) {
            Skip();
            // A file ending here leaves the remaining numbers at the defaults of ADFSizes.
            if (AtEnd())
                break;
            long long value = 0;
            if (!Number(value))
                return Corrupt("ADF size is no number");
            *number = static_cast<int>(value);
        }
        read.adfSizes = sizes;
        return !AtEnd();
    }

    const std::string &bytes;
    std::size_t at = 0;
    ConfigFileRead read;
};

} // namespace

bool IsValidConfigDate(const ConfigDate &date)
{
    static constexpr int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Example: day 29, month 2, year 1900 fails, since 1900 divides by 100 but not by 400; the
    // same day in 2000 passes.
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int days = DaysInMonth[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
    return date.day <= days;
}

bool FileInfoHoldsName(const std::string &fileName)
{
    // A byte below 0x20, a line feed for one, could not come back whole through the FileName line,
    // which the reader takes up to its line feed.
    return std::none_of(fileName.begin(), fileName.end(),
                        [](char byte) { return static_cast<unsigned char>(byte) < 0x20; });
}

std::string ConfigFileInfoText(const std::string &fileName, const ConfigDate &date,
                               const std::vector<std::string> &notes)
{
    // The same File Info text WriteConfigFile writes, without the section name.
    std::string text = "FileName=" + fileName + "\n";
    text += "Date=" + Decimal(date.day) + " " + Decimal(date.month) + " " + Decimal(date.year) + "\n";
    text += "Notes=";
    for (const std::string &line : notes)
        text += line + NotesLineEnd;
    return text;
}

std::string WriteConfigFile(const ConfigFileContent &content)
{
    std::string file;
    const ConfigProductHeader &product = content.product;
    if (product.generic)
        file += "[Generic]\n" + product.styleSheetFileName + "\n";
    else
        file += "[Product]\n" + product.revision + " " + product.variant1 + "\n" + product.variant2 + "\n" +
                product.variant3 + "\n";
    file += "\n[FileInfo]\n";
    file += "FileName=" + content.fileName + "\n";
    file += "Date=" + Decimal(content.date.day) + " " + Decimal(content.date.month) + " " + Decimal(content.date.year) +
            "\n";
    file += "Notes=";
    for (const std::string &line : content.notes)
        file += line + NotesLineEnd;
    file += "\n[Parameters]\n" + Decimal(static_cast<long long>(content.parameterImage.size())) + " " +
            ImageText(content.parameterImage);
    file += "\n[ADFParameters]\n" + Decimal(static_cast<long long>(content.adfImage.size())) + " " +
            ImageText(content.adfImage);
    file += "\n[CADFSize]\n" + Decimal(content.adfSizes.total) + " " + Decimal(content.adfSizes.largestAction) + " " +
            Decimal(content.adfSizes.largestCriteria) + " ";
    file += "\n[CRC]\n";
    // The CRC-16 covers every byte up to and including the [CRC] line, and its trailer follows.
    return file + FormatCrcTrailer(Crc16(file.data(), file.size()));
}

ConfigFileRead ReadConfigFile(const std::string &bytes)
{
    // The reader holds the bytes by reference and lives only for this call.
    return ConfigReader(bytes).Read();
}

bool ProductHeaderMatches(const ConfigProductHeader &header, const ProductIdentity &identity)
{
    // A generic header matches on its style-sheet file name alone.
    if (header.generic)
        return header.styleSheetFileName == identity.styleSheetFileName;
    return identity.revision.size() == RevisionLength && header.revision == identity.revision &&
           header.variant1 == identity.variant1 && header.variant2 == identity.variant2 &&
           header.variant3 == identity.variant3;
}
