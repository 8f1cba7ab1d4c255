#pragma once

#include "formats/package/GsfSupport.h"

#include <filesystem>
#include <string>

namespace pairsheet::formats::package {

// Opens a workbook file for libgsf to read. Throws WorkbookError naming the file as displayName,
// with the system's reason, when it cannot be opened, is a folder or is no ordinary file.
GsfPtr<GsfInput> openFileInput(const std::filesystem::path& file, const std::string& displayName);

// The same for a file the caller holds open as fd: libgsf reads a duplicate of it from its start,
// and fd stays the caller's.
GsfPtr<GsfInput> openDescriptorInput(int fd, const std::string& displayName);

} // namespace pairsheet::formats::package
