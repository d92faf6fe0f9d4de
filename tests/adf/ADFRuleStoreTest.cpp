#include "ADFTestSupport.h"
