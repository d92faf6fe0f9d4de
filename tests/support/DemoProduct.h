#pragma once

// The product globals of a configuration program started on a demo product
// in a scratch working directory, as start-up would set them, with its style
// sheet signed and the change flags as at process start.
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"

#include "TestSupport.h"

#include <string>

// A demo sheet after its product line: one setting of each kind, a radio
// group (byte 0x20), a combo (byte 0x21), a check box (byte 0x23), a range
// that goes negative (word 0x4025) and a byte range (0x24).
inline const char DemoSettingsSheetBody[] = "adfbuffer size=1024 actionsize=200 criteriasize=60\r\n"
                                            "corvaneenbld=1\r\n"
                                            "tab name=\"Com Options\"\r\n"
                                            "page caption=\"Serial\"\r\n"
                                            "group caption=\"Baud\"\r\n"
                                            "radio caption=\"1200\" param=20h index=0\r\n"
                                            "radio caption=\"9600\" param=20h index=3\r\n"
                                            "group caption=\"Format\"\r\n"
                                            "combo caption=\"Parity\" param=21h name=parity\r\n"
                                            "comboitem combo=parity item=\"None\" index=0\r\n"
                                            "comboitem combo=parity item=\"Odd\" index=2\r\n"
                                            "check caption=\"Two Stop Bits\" param=23h index=1\r\n"
                                            "range caption=\"Timeout\" param=4025h min=-500 max=3000 units=10\r\n"
                                            "range caption=\"Delay\" param=24h min=0 max=99\r\n";

inline void InstallDemoProduct(const TempDir &folder, const std::string &sheetBody)
{
    BaseDir = folder.Path();
    ProductDisplayName = "Demo Scanner";
    StyleSheetFileName = "demo.sss";
    StyleSheetPath = BaseDir + StyleSheetFolder + StyleSheetFileName;
    WriteFile(StyleSheetPath, WithTrailer(sheetBody));
    SettingsModified = NotesModified = ContentSaved = false;
}
