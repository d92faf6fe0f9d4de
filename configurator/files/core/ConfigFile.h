#pragma once

#include "files/core/ParameterImage.h"

#include <optional>
#include <string>
#include <vector>

// The configuration file (.dat), exactly as stored: 8-bit text with a line
// feed alone as line end and the raw image bytes inside, pieces back to back:
//   "[Generic]\n" style-sheet name "\n"
//     or "[Product]\n" revision " " variant1 "\n" variant2 "\n" variant3 "\n"
//   "\n[FileInfo]\n" "FileName=" name "\n" "Date=" day " " month " " year "\n"
//     "Notes=" then every notes line followed by the character 11
//   "\n[Parameters]\n" length " " parameter image
//   "\n[ADFParameters]\n" length " " ADF image (the 0x2188 record, head included)
//   "\n[CADFSize]\n" total " " largest action " " largest criteria " "
//   "\n[CRC]\n" and the five-character CRC trailer over every byte before it.
// Numbers are decimal without leading zeros or blanks.

// Who a file was made for: a generic style sheet by its file name, or a
// product by its revision and three variants.
struct ConfigProductHeader {
    bool generic = false;
    std::string styleSheetFileName;
    std::string revision;
    std::string variant1;
    std::string variant2;
    std::string variant3;
};

struct ConfigDate {
    int day = 1;
    int month = 1;
    int year = 2000;
    bool operator==(const ConfigDate &) const = default;
};

bool IsValidConfigDate(const ConfigDate &date);

// Everything a configuration file holds besides its trailer.
struct ConfigFileContent {
    ConfigProductHeader product;
    std::string fileName;
    ConfigDate date;
    std::vector<std::string> notes;
    ImageBytes parameterImage;
    ImageBytes adfImage;
    ADFSizes adfSizes;
};

// Whether a name may go into the File Info's "FileName=" line. A line feed
// would end the line inside the name, and the file would never open again;
// the other control characters (below 32) would read back, but no key types
// one, a NUL would cut the file's path short and a carriage return or a tab
// would hide in the name, so the line holds none of them.
bool FileInfoHoldsName(const std::string &fileName);

// The File Info text: "FileName=" name "\n" "Date=" day " " month " " year
// "\n" "Notes=" and every notes line followed by the character 11.
std::string ConfigFileInfoText(const std::string &fileName, const ConfigDate &date,
                               const std::vector<std::string> &notes);

// The whole file, trailer included.
std::string WriteConfigFile(const ConfigFileContent &content);

// What a file gave when it was read. Sections it lacks stay empty. A
// malformed file is Corrupt: a length that is not there in full, negative
// or too large to be a number, a number or date that cannot be read, a File
// Info key the program does not write. The end of the file inside a name,
// a notes line or a number of [CADFSize] ends the reading, as far as it got.
struct ConfigFileRead {
    enum class Status { Read, Corrupt };
    Status status = Status::Read;
    std::string problem; // what made it corrupt

    std::vector<ConfigProductHeader> products; // in file order
    std::optional<std::string> fileName;
    std::optional<ConfigDate> date;
    std::optional<std::vector<std::string>> notes;
    std::optional<ImageBytes> parameterImage;
    std::optional<ImageBytes> adfImage;
    std::optional<ADFSizes> adfSizes;
};

// Reads the sections of a file's bytes. The trailer is not checked here.
ConfigFileRead ReadConfigFile(const std::string &bytes);

// The product of the running program, as a file's header is compared with.
struct ProductIdentity {
    std::string styleSheetFileName;
    std::string revision;
    std::string variant1;
    std::string variant2;
    std::string variant3;
};

// A generic header matches the style sheet's file name (case-sensitive); a
// product header the revision as exactly five bytes and the three variants.
bool ProductHeaderMatches(const ConfigProductHeader &header, const ProductIdentity &identity);
