/*
 * Page–dialog shared state; ADFEditSelected picks which position the dialog uses.
 */
#include "adf/core/ADFActionContract.h"

int ADFActionNumber = 0;
int ADFSelectedAction = 0;
bool ADFEditSelected = false;
std::string ADFActionResult;

int ADFDialogPosition()
{
    return ADFEditSelected ? ADFSelectedAction : ADFActionNumber;
}
