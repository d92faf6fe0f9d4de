/*
 * Deletes the element list and clears the global pointer.
 */
#include "elements/ElementsState.h"

#include "elements/ControlList.h"

void ResetElementsState()
{
    delete ElementList;
    ElementList = nullptr;
}
