#include "print/PrintState.h"

#include "print/TPrintForm.h"

void ResetPrintState()
{
    PrintForm = nullptr;
    PrinterCanBlit = false;
    ADFRulesForPrint = RuleStorePrintSource();
}
