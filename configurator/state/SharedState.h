#pragma once

// Puts every global of this folder back as it stands at process start: the
// product globals, the change flags, the cycle flags and the disabled code
// types. StandardInterfacesLength starts from the build's table and goes
// back with the variant's globals (ResetBuildVariantState).
void ResetSharedState();
