#pragma once

// Frees the element list with its elements, and the controls the main
// window has not freed yet, and leaves none, as at process start.
void ResetElementsState();
