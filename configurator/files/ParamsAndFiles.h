#pragma once

#include "files/core/ConfigFile.h"
#include "files/core/ParameterImage.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Ui {
class TMainForm;
}

// Builds and applies the parameter image and reads and writes configuration
// files. One object, created at the first activation of the main window
// with the window's controls; without them (no window) there are no panels
// to read or set, and they count as standing at their defaults.
class ParamsAndFiles {
public:
    // What BuildParameterImage and ApplyParameterImage take: the settings
    // with the Standard Interfaces block, the ADF block, or both.
    static constexpr int ParametersFlag = 1;
    static constexpr int ADFFlag = 2;
    static constexpr int BothFlags = ParametersFlag | ADFFlag;

    // Where an applied image comes from: the [CADFSize] numbers of the last
    // file read govern an image from a file only.
    enum class ImageSource { Scanner, File };

    // Results of LoadConfigFile and OpenConfigFile.
    enum OpenResult {
        OpenDone = 0,
        OpenCorrupted = 1,   // unreadable, wrong trailer, malformed content
        OpenNotReadable = 2, // nothing to read the file with
        OpenDeclined = 3,    // No to the product question
        OpenADFSizeDeclined = 5,
        OpenNotesLineTooLong = 6, // a notes line the memo cannot show
    };

    // The longest notes line a file may hold to be opened. The memo lays a
    // line out whole, and the time that takes grows with the square of the
    // longest word: a line of this length shows in a small fraction of a
    // second even when it is one word, one of a megabyte holds the window
    // for minutes. Many times any paragraph a person writes.
    static constexpr std::size_t MaxNotesLineLength = 16384;
    // Whether every notes line is within MaxNotesLineLength.
    static bool NotesLinesFit(const std::vector<std::string> &lines);
    // Whether the memo's notes may be saved: a file with a longer line
    // would be refused when opened again.
    bool NotesFitFile() const;

    explicit ParamsAndFiles(Ui::TMainForm *ui = nullptr) : ui(ui) {}
    ParamsAndFiles(const ParamsAndFiles &) = delete;
    ParamsAndFiles &operator=(const ParamsAndFiles &) = delete;

    // Empties both images; the file-info text and the [CADFSize] numbers stay.
    void ClearImages();
    // Builds the images from the screen: with ParametersFlag the element
    // records in list order and, while the Standard Interfaces tab is shown,
    // the Standard Interfaces block; with ADFFlag the ADF block (and the ADF
    // test dump). With a copy, it receives the parameter image followed by
    // the ADF image of this build.
    void BuildParameterImage(int flags, ImageBytes *copy = nullptr);
    // Puts an image's values on the screen. The bytes are only read, never
    // past length.
    void ApplyParameterImage(const unsigned char *bytes, std::size_t length, int flags,
                             ImageSource source = ImageSource::Scanner);
    // Bytes of the ADF image, head included; 0 before any ADF build.
    int GetADFImageLength() const { return static_cast<int>(adfImage.size()); }
    // Whether the [CADFSize] numbers of the last file read exceed the style
    // sheet's ADF limits (never with a generic style sheet).
    bool ADFSizeExceedsScanner() const;

    const ImageBytes &ParameterImage() const { return parameterImage; }
    const ImageBytes &ADFImage() const { return adfImage; }
    const ADFSizes &FileADFSizes() const { return fileADFSizes; }
    const std::string &FileInfoText() const { return fileInfoText; }

    // The File Info of the next save, from the screen.
    void BuildFileInfoText();
    // True when the whole file was written; a failed save leaves an older
    // file of that name as it was.
    bool SaveConfigFile(const std::string &path);
    // Reads a file into the object and the File Info tab (OpenResult).
    int LoadConfigFile(const std::string &path);
    // Loads and applies a file (OpenResult). A file that is not opened
    // leaves the File Info tab, the caption and the object as they were.
    int OpenConfigFile(const std::string &path);

    // The Standard Interfaces block. The encoder writes 6 + the block's
    // payload length bytes at image[position] from the panels and returns
    // the position after them; the decoder reads the block at
    // image[position] into the panels. Neither touches a byte outside the
    // imageLength bytes of the image.
    int EncodeStandardInterfaces(unsigned char *image, int imageLength, int position);
    void DecodeStandardInterfaces(const unsigned char *image, int imageLength, int position);
    int StandardInterfacesEnd() const;
    // Payload length of the block in the next image: what the scanner gave;
    // until a scanner has answered, that of the last decoded block, or 80.
    int StandardInterfacesPayloadLength() const;
    // Every panel to its defaults; what the last decoded block carried stays.
    void ResetStandardInterfaces();

    // The fifth panel: Wand Emulation in the full build, the auxiliary RS232
    // port in the auxiliary-port build.
    bool WandEmulationAtDefaults();
    void SetWandEmulationDefaults();
    bool AuxRS232AtDefaults();
    void SetAuxRS232Defaults();
    bool SingleRS232AtDefaults();
    void SetSingleRS232Defaults();
    bool WedgeAtDefaults();
    void SetWedgeDefaults();
    bool USBConfigAtDefaults();
    void SetUSBConfigDefaults();
    bool IBM46xxAtDefaults();
    void SetIBM46xxDefaults();

private:
    bool StandardInterfacesShown() const;
    // The product header and File Info of a save; fills the file-info text.
    ConfigFileContent FileInfoFromScreen();

    Ui::TMainForm *ui;

    std::string fileInfoText = "0";
    ImageBytes parameterImage;
    ImageBytes adfImage;
    ADFSizes fileADFSizes;
};

extern ParamsAndFiles *ParamsAndFilesInstance;

// The name of the ADF test dump in BaseDir, rewritten by every ADF build.
extern const char ADFTestDumpName[]; // "ADFHexSendTest.dat"

// Today's local date, the date a save writes and shows; replaceable so that
// a test can fix it.
extern ConfigDate (*LocalToday)();
ConfigDate DefaultLocalToday();

// Whether the Communicate dialog's Parameters/ADF choice is "ADF Only";
// the Standard Interfaces block is then not applied. The dialog installs
// its answer; until then the choice counts as "Both".
extern bool (*ADFOnlySelected)();
bool DefaultADFOnlySelected();
