#pragma once

// The refusals the rule pages show when an edit does not fit the byte
// budget, each in an information box with OK.
inline constexpr char ADFBufferExceeded[] = "ADF Rules created exceeds buffer size limit";
inline constexpr char ADFCriteriaExceeded[] = "Current ADF Rule Criteria section exceeds buffer size limit";
inline constexpr char ADFCodeTypeExceeded[] =
    "Current Code type section exceeds buffer size limit, so current selections are not accepted";
inline constexpr char ADFClickActionExceeded[] = "Current ADF Rule Action section exceeds buffer size limit";
inline constexpr char ADFClickRuleExceeded[] = "ADF Rule exceeds buffer size limit";
inline constexpr char ADFPopUpActionExceeded[] = "Current ADF Rule Action created exceeding buffer size limit";
