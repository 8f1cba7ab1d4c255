#pragma once

#include "formats/csv/CsvText.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::csv {

// Reads a text file of separated values into a workbook with one sheet named after the file stem.
// The separator is whichever of ";", "," and tab occurs most often outside quotes on the first
// lines (";" wins ties, then ","). The text is UTF-16 when a byte-order mark or the pattern of its
// NUL bytes says so, otherwise UTF-8 with every byte outside a well-formed sequence read as
// Windows-1252 (decodeCsvText), and arrives in the sheet as UTF-8. Fields may be quoted with '"'
// (a doubled quote stands for one; separators and line breaks inside quotes belong to the field);
// lines end in CRLF, LF or CR, and a line break at the very end adds no row. Every non-empty field
// becomes a Text cell exactly as written, without any guessing of numbers or dates. Empty fields
// hold no value but count toward the used range, which spans all lines and the widest line. The
// format has no limit of rows or columns, so neither has the sheet: a file longer than the
// 1,048,576 rows of a workbook is read whole. Throws WorkbookError (German, naming the file) when
// the file cannot be opened, does not fit into memory, is not text (notATable), or holds a field of
// more than 32,767 characters.
workbook::Workbook readCsv(const std::filesystem::path& file);

// The file as a workbook of its one sheet, read as readCsv reads it when its cells are asked for.
std::unique_ptr<workbook::WorkbookFile> openCsv(const std::filesystem::path& file);

// The same for a regular file the caller holds open as fd, read from its start; the file is read
// whole on opening, its first half of progress the read, the second the parse. The file is read,
// not mapped, so another program that cuts it short cannot end the process. Throws as readCsv,
// and changedWhileRead when its size or modification time changes while it is read.
std::unique_ptr<workbook::WorkbookFile> openCsv(int fd, const std::string& displayName);

// The same for the whole content of an input already read, such as a pipe's; the sheet's texts
// are views of bytes where they need no decoding.
std::unique_ptr<workbook::WorkbookFile> openCsvBytes(std::shared_ptr<const std::string> bytes,
                                                     const std::string& displayName);

// Whether the first bytes of a file (up to kTextSampleBytes of them) read as text and so may be a
// table of separated values; anything else is refused with notATable.
bool startsAsText(std::string_view firstBytes);

// The refusal of a file that is neither a workbook nor text: "Die Datei "x" ist keine Tabelle
// (Excel, OpenDocument oder CSV)."
workbook::WorkbookError notATable(const std::string& displayName);

// The refusal of a file that changed while it was read: "Die Datei "x" wurde während des Lesens
// verändert; bitte erneut laden."
workbook::WorkbookError changedWhileRead(const std::string& displayName);

// Whether a file that no structured format claims is read as CSV, by its first bytes: text
// (startsAsText) that is not markup (XML or HTML), which is never a table of separated values.
bool readsAsCsv(std::string_view head);

// The same for a file already in memory; displayName names it in error messages and its stem names
// the sheet.
workbook::Workbook readCsvBytes(std::string_view bytes, const std::string& displayName);

} // namespace pairsheet::formats::csv
