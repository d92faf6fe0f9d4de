/*
 * Sets the three print globals back; the dialog pointer is cleared, not deleted.
 */
#include "print/PrintState.h"

#include "print/PrintJobs.h"
#include "print/PrintPage.h"
#include "print/TPrintForm.h"

void ResetPrintState()
{
    PrintForm = nullptr;
    PrinterCanBlit = false;
    ADFRulesForPrint = RuleStorePrintSource();
}
