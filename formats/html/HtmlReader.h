#pragma once

#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::html {

// Whether a file's first bytes are those of an HTML document: markup after a DOCTYPE html, or
// whose first element is one that starts HTML documents or the fragments that web applications
// export (<html>, <head>, <body>, <meta>, <table>, <style>, ...), in any case.
bool isHtml(std::string_view head);

// Reads the first table of an HTML file into a workbook of one sheet named after the file's stem.
// The encoding is decided by htmlAsUtf8, the table read by readFirstTable; every cell is a text.
// Throws WorkbookError with a German message naming the file when it cannot be read, does not fit
// into memory, holds no table ('Die Datei "x" enthält keine Tabelle.'), or breaks the limits
// readFirstTable names.
workbook::Workbook readHtml(const std::filesystem::path& file);

// The file as a workbook of its one sheet, read when its cells are asked for.
std::unique_ptr<workbook::WorkbookFile> openHtml(const std::filesystem::path& file);

// openHtml for a file already read whole; displayName names it in error messages and its stem
// names the sheet.
std::unique_ptr<workbook::WorkbookFile> openHtmlDocument(std::string document,
                                                         const std::string& displayName);

// The same for a file already in memory; displayName names it in error messages and its stem
// names the sheet.
workbook::Workbook readHtmlBytes(std::string_view bytes, const std::string& displayName);

} // namespace pairsheet::formats::html
