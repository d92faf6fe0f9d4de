#include "adf/core/ADFActionContract.h"

int ADFActionNumber = 1;
int ADFSelectedAction = 1;
bool ADFEditSelected = false;
std::string ADFActionResult;

int ADFDialogPosition()
{
    return ADFEditSelected ? ADFSelectedAction : ADFActionNumber;
}
