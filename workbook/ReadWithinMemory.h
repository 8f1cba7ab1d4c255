#pragma once

#include "workbook/MessageText.h"
#include "workbook/WorkbookError.h"

#include <new>
#include <stdexcept>
#include <string>

namespace pairsheet::workbook {

// Runs read, a reader of the named file, and returns what it returns. A few bytes of a file can
// ask for a huge sheet, so running out of memory while reading (std::bad_alloc, or
// std::length_error from a container asked for more than it can hold) is the file's fault: it
// becomes WorkbookError with tooLargeForMemoryMessage.
template <typename Read> auto readWithinMemory(const std::string& fileName, Read&& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    throw WorkbookError(tooLargeForMemoryMessage(fileName));
}

} // namespace pairsheet::workbook
