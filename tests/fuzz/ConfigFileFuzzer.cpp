// Any bytes as a configuration file: each image the reader takes is the
// file's bytes behind its section head; what the reader takes, saved and
// read again, is what it took the first time; its images apply without a
// record scan leaving them.
#include "FuzzCheck.h"
#include "ImageChecks.h"

#include "adf/core/ADFRuleStore.h"
#include "files/core/ConfigFile.h"
#include "files/core/CrcTrailer.h"

#include <algorithm>
#include <string>

namespace {

// Whether the image stands in the file where a section of that name puts
// it: "[" name "]", one byte, its length in decimal (a sign allowed), one
// byte, then exactly the image, inside the file. Any head of that name in
// the file may be the one the reader took.
bool ImageStandsInTheFile(const std::string &bytes, const std::string &name, const ImageBytes &image)
{
    const std::string head = "[" + name + "]";
    for (std::size_t found = bytes.find(head); found != std::string::npos; found = bytes.find(head, found + 1)) {
        std::size_t at = found + head.size() + 1;
        if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-'))
            ++at;
        const std::size_t digitsAt = at;
        std::size_t length = 0;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && length <= bytes.size())
            length = length * 10 + static_cast<std::size_t>(bytes[at++] - '0');
        if (at == digitsAt || length != image.size())
            continue;
        ++at;
        if (at <= bytes.size() && image.size() <= bytes.size() - at &&
            std::equal(image.begin(), image.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       [](auto imageByte, char fileByte) {
                           return static_cast<unsigned char>(imageByte) == static_cast<unsigned char>(fileByte);
                       }))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool ready = [] {
        ResetADFRules();
        return true;
    }();
    (void)ready;

    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const ConfigFileRead first = ReadConfigFile(bytes);
    if (first.status == ConfigFileRead::Status::Corrupt) {
        FUZZ_CHECK(!first.problem.empty(), "a corrupt file says why");
        return 0;
    }
    if (first.parameterImage)
        FUZZ_CHECK(ImageStandsInTheFile(bytes, "Parameters", *first.parameterImage),
                   "the parameter image is the file's bytes behind its section head");
    if (first.adfImage)
        FUZZ_CHECK(ImageStandsInTheFile(bytes, "ADFParameters", *first.adfImage),
                   "the ADF image is the file's bytes behind its section head");
    if (first.date)
        FUZZ_CHECK(IsValidConfigDate(*first.date), "a date read is a calendar date");
    if (first.notes)
        for (const std::string &line : *first.notes)
            FUZZ_CHECK(line.find_first_of("\n\v") == std::string::npos, "a notes line holds no line end");

    // The program writes what it read (a section the file lacked as the
    // program's empty one) and must find the same in what it wrote.
    // The revision is read as exactly five bytes, so only a header with
    // such a revision can come back; a file cut short inside its revision
    // is saved under a generic header instead.
    ConfigFileContent content;
    content.product.generic = true;
    if (!first.products.empty() && (first.products.front().generic || first.products.front().revision.size() == 5))
        content.product = first.products.front();
    content.fileName = first.fileName.value_or("");
    content.date = first.date.value_or(ConfigDate{});
    content.notes = first.notes.value_or(std::vector<std::string>{});
    content.parameterImage = first.parameterImage.value_or(ImageBytes{});
    content.adfImage = first.adfImage.value_or(ImageBytes{});
    content.adfSizes = first.adfSizes.value_or(ADFSizes{});
    const std::string written = WriteConfigFile(content);
    FUZZ_CHECK(CheckCrcTrailer(written), "a written file passes its trailer check");

    const ConfigFileRead second = ReadConfigFile(written);
    FUZZ_CHECK(second.status == ConfigFileRead::Status::Read, "a written file reads");
    FUZZ_CHECK(second.products.size() == 1, "one product header");
    const ConfigProductHeader &header = second.products.front();
    FUZZ_CHECK(header.generic == content.product.generic &&
                   (header.generic
                        ? header.styleSheetFileName == content.product.styleSheetFileName
                        : header.revision == content.product.revision && header.variant1 == content.product.variant1 &&
                              header.variant2 == content.product.variant2 &&
                              header.variant3 == content.product.variant3),
               "the same product header");
    FUZZ_CHECK(second.fileName == content.fileName, "the same file name");
    FUZZ_CHECK(second.date == content.date, "the same date");
    FUZZ_CHECK(second.notes == content.notes, "the same notes");
    FUZZ_CHECK(second.parameterImage == content.parameterImage, "the same parameter image");
    FUZZ_CHECK(second.adfImage == content.adfImage, "the same ADF image");
    FUZZ_CHECK(second.adfSizes == content.adfSizes, "the same ADF sizes");
    FUZZ_CHECK(WriteConfigFile(content) == written, "writing is repeatable");

    // The opened file is applied as one image: parameters, then ADF block.
    ImageBytes joined = content.parameterImage;
    joined.insert(joined.end(), content.adfImage.begin(), content.adfImage.end());
    fuzz::ApplyImage(joined.data(), joined.size());
    fuzz::ApplyImage(content.adfImage.data(), content.adfImage.size());
    return 0;
}
