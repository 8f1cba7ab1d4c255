#pragma once

#include "formats/package/ZipPackage.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::ods {

// Reads an OpenDocument spreadsheet: every table in order with its name, and the table that was
// active when the file was saved. Only the first table's cells are read; the others carry their
// names only. Values keep their kind: float and percentage become Number,
// currency Currency, date and time Date (time alone as the fraction of a day), boolean Boolean,
// text Text (paragraphs joined with "\n"), error results of formulas Error; formulas deliver their
// saved results. A cell repeated over several columns or rows holds its value in each of them.
// The used range covers every cell with a value, plus formatted empty cells unless they are
// repeated over more than 100 columns or rows: that is how whole formatted columns and the blank
// rest of a sheet are written, and such runs are not part of the table. Throws WorkbookError with a
// German message naming the file when it cannot be opened, is not an OpenDocument spreadsheet, is
// encrypted with a password, is damaged, holds a text of more than 32,767 characters, a value
// beyond 1,048,576 rows or 16,384 columns, or more cells than memory is planned for.
workbook::Workbook readOds(const std::filesystem::path& file);

// Opens the spreadsheet as readOds does, keeping the package open so that any other table is read
// when its cells are asked for. Throws as readOds.
std::unique_ptr<workbook::WorkbookFile> openOds(const std::filesystem::path& file);

// The same for a package already open, such as the one the format check opened.
std::unique_ptr<workbook::WorkbookFile> openOds(formats::package::ZipPackage package);

// The same for a file already in memory; displayName names it in error messages.
workbook::Workbook readOdsBytes(std::string_view bytes, const std::string& displayName);

// Whether a zip package is an OpenDocument spreadsheet: its mimetype entry says so or, when a
// writer left that entry out, its manifest does; when neither names a media type, content.xml
// holds a spreadsheet's content. Throws WorkbookError for a malformed manifest.
bool isOdsPackage(formats::package::ZipPackage& package);

} // namespace pairsheet::formats::ods
