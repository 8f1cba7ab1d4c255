#pragma once

#include "WorkbookError.h"

#include <string>

namespace pairsheet::workbook {

// Why a workbook file could not be written, as one German sentence for the user, from the errno
// value of the failed call. Codes without a sentence of their own keep the system's text.
std::string writeFailureReason(int error);

// The error every format writer raises when the target file cannot be written: names the file and
// gives the reason after it.
WorkbookError writeFailure(const std::string& fileName, const std::string& reason);

} // namespace pairsheet::workbook
