#pragma once

#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::ods {

// Whether a file's first bytes are those of a flat OpenDocument spreadsheet (.fods): markup whose
// root is office:document and whose media type is that of a spreadsheet.
bool isFlatOds(std::string_view head);

// Reads a flat OpenDocument spreadsheet, the whole document in one XML file: its styles, settings
// and tables as an .ods package holds them in styles.xml, settings.xml and content.xml, and read
// by the same rules as readOds. Throws WorkbookError as readOds does.
workbook::Workbook readFlatOds(const std::filesystem::path& file);

// Opens the spreadsheet as readFlatOds does, keeping its bytes so that any other table is read
// when its cells are asked for. Throws as readFlatOds.
std::unique_ptr<workbook::WorkbookFile> openFlatOds(const std::filesystem::path& file);

// openFlatOds for a file already read whole; displayName names it in error messages.
std::unique_ptr<workbook::WorkbookFile> openFlatOdsDocument(std::string document,
                                                            const std::string& displayName);

// The same for a file already in memory; displayName names it in error messages.
workbook::Workbook readFlatOdsBytes(std::string_view bytes, const std::string& displayName);

} // namespace pairsheet::formats::ods
