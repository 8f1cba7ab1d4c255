#pragma once

#include "formats/package/GsfSupport.h"

#include <filesystem>
#include <string>

namespace pairsheet::formats::package {

// Opens a workbook file for libgsf to read. Throws WorkbookError naming the file as displayName,
// with the system's reason, when it cannot be opened, is a folder or is no ordinary file.
GsfPtr<GsfInput> openFileInput(const std::filesystem::path& file, const std::string& displayName);

} // namespace pairsheet::formats::package
