/*
 * Defines the product globals; the strings start empty and the flags false until start-up and the
 * style sheet set them.
 */
#include "state/ProductGlobals.h"

std::string StyleSheetFileName;
std::string StyleSheetPath;
std::string ProductDisplayName;
std::string ProductRevision;
std::string ProductVariant1;
std::string ProductVariant2;
std::string ProductVariant3;
std::string BaseDir;

// Each folder begins and ends with a slash, so BaseDir, a folder and a file name joined give a
// full path.
const char StyleSheetFolder[] = "/StyleSheetFiles/";
const char UserFolder[] = "/UserFiles/";
const char HelpFolder[] = "/HelpFiles/";

bool GenericStyleSheet = false;
bool NewMultipacketing = false;
// Set from the adfbuffer tag's size, actionsize and criteriasize attributes; a limit stays 0 when
// its attribute is absent.
int ADFBufferLimit = 0;
int ADFActionLimit = 0;
int ADFCriteriaLimit = 0;
