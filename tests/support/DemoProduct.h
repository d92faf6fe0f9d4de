#pragma once

// The product globals of a configuration program started on a demo product
// in a scratch working directory, as start-up would set them, with its style
// sheet signed and the change flags as at process start.
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"

#include "TestSupport.h"

#include <string>

inline void InstallDemoProduct(const TempDir &folder, const std::string &sheetBody)
{
    BaseDir = folder.Path();
    ProductDisplayName = "Demo Scanner";
    StyleSheetFileName = "demo.sss";
    StyleSheetPath = BaseDir + StyleSheetFolder + StyleSheetFileName;
    WriteFile(StyleSheetPath, WithTrailer(sheetBody));
    SettingsModified = NotesModified = ContentSaved = false;
}
