// The last-error text as a string the unit tests compare and print.
#pragma once
#include <string>

#include "foundation/last_error.h"

// Text of the last error, "" when none.
inline std::string last_error()
{
    const char *text = err_last();
    return text ? text : "";
}
