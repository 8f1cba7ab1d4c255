#pragma once

#include <stdexcept>
#include <string>

namespace pairsheet::workbook {

// A workbook that cannot be read or written. The message is German, names the file and, where
// known, the place, and is shown to the user as the server's description of the failure.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pairsheet::workbook
