#pragma once

#include "formats/package/ZipPackage.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::xlsx {

// Reads an Office Open XML workbook (.xlsx, .xlsm, transitional or strict), found through the
// package's officeDocument relationship: the worksheets in tab order with their names (chart,
// dialog and macro sheets are left out, so sheets[0] is the first worksheet), and activeSheet, the
// worksheet that was active when it was saved (0 when another kind of sheet was). Only the first
// worksheet is read; the others carry their names only, so a workbook of thousands of sheets
// loads in the time of its first. Cells deliver numbers, dates (moved to the 1900
// date system when the file counts from 1904), currency amounts (by their number format), texts
// (shared, rich and inline), booleans, error values and the cached results of formulas. Cells
// that carry only formatting extend the used range.
// Throws workbook::WorkbookError with a German message naming the file for anything that is not
// such a workbook, is damaged, holds a cell beyond 1,048,576 rows or 16,384 columns or a text
// longer than 32,767 characters, inflates beyond limits, or does not fit into memory.
workbook::Workbook readXlsx(const std::filesystem::path& file,
                            formats::package::ZipLimits limits = {});

// Opens the workbook as readXlsx does, reading each worksheet only when its cells are asked for;
// the package stays open until the returned file is destroyed. Throws as readXlsx for everything
// that concerns the workbook as a whole.
std::unique_ptr<workbook::WorkbookFile> openXlsx(const std::filesystem::path& file,
                                                 formats::package::ZipLimits limits = {});

// The same for a package already open, such as the one the format check opened.
std::unique_ptr<workbook::WorkbookFile> openXlsx(formats::package::ZipPackage package);

// The same for a file held in memory; displayName names it in messages.
workbook::Workbook readXlsxBytes(std::string_view bytes, const std::string& displayName,
                                 formats::package::ZipLimits limits = {});

// Whether a zip package is an Office Open XML document: the part its officeDocument relationship
// names (or, without one, the part its content types or the usual name point to) is there, and is
// no binary workbook part. Throws WorkbookError for malformed relationships or content types.
bool isXlsxPackage(formats::package::ZipPackage& package);

// The workbook part of a package: the part its officeDocument relationship names, or, without
// one, the part its content types or the usual name point to (which need not be there). Throws
// WorkbookError for malformed relationships or content types.
std::string findWorkbookPart(formats::package::ZipPackage& package);

// Whether a workbook part holds binary records (.xlsb: "xl/workbook.bin") instead of XML.
bool isBinaryWorkbookPart(std::string_view part);

} // namespace pairsheet::formats::xlsx
