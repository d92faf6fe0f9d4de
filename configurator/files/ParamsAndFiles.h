#pragma once

#include <string>

namespace Ui {
class TMainForm;
}

// Builds and applies the parameter image and reads and writes configuration
// files. One object, created at the first activation of the main window
// with the window's controls; without them (no window) there are no panels
// to read or set, and they count as standing at their defaults.
class ParamsAndFiles {
public:
    explicit ParamsAndFiles(Ui::TMainForm *ui = nullptr) : ui(ui) {}
    ParamsAndFiles(const ParamsAndFiles &) = delete;
    ParamsAndFiles &operator=(const ParamsAndFiles &) = delete;

    // True when the file was written.
    bool SaveConfigFile(const std::string &path);

    // The Standard Interfaces block. The encoder writes 6 +
    // StandardInterfacesLength bytes at image[position] from the panels and
    // returns the position after them; the decoder reads the block at
    // image[position] into the panels. Neither touches a byte outside the
    // imageLength bytes of the image.
    int EncodeStandardInterfaces(unsigned char *image, int imageLength, int position);
    void DecodeStandardInterfaces(const unsigned char *image, int imageLength, int position);
    int StandardInterfacesEnd() const;
    // Every panel to its defaults; what the last decoded block carried stays.
    void ResetStandardInterfaces();

    bool WandEmulationAtDefaults();
    void SetWandEmulationDefaults();
    bool SingleRS232AtDefaults();
    void SetSingleRS232Defaults();
    bool WedgeAtDefaults();
    void SetWedgeDefaults();
    bool USBConfigAtDefaults();
    void SetUSBConfigDefaults();
    bool IBM46xxAtDefaults();
    void SetIBM46xxDefaults();

private:
    Ui::TMainForm *ui;
};

extern ParamsAndFiles *ParamsAndFilesInstance;
