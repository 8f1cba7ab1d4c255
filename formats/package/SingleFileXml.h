#pragma once

#include "formats/package/XmlStreamParser.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::formats::package {

// The bytes of a whole file, for the formats that are one file rather than a package; pipes and
// devices are read to their end. Throws WorkbookError naming the file when it cannot be read or
// does not fit into memory.
std::string readFileBytes(const std::filesystem::path& file);

// Parses an XML document that is the whole file fileName, piece by piece, reporting the bytes
// parsed as the read's progress. Throws as XmlStreamParser, and what the handler throws.
void parseXmlFile(std::string_view document, XmlStreamHandler& handler,
                  const std::string& fileName);

// One pass of a reader through a whole XML workbook: every worksheet by name, the cells of
// worksheet readSheet (from 0) only, and the worksheet that was active when it was saved.
struct XmlPass {
    std::vector<workbook::Sheet> sheets;
    std::size_t activeSheet = 0;
};
using XmlPassReader = std::function<XmlPass(std::string_view document, const std::string& fileName,
                                            std::size_t readSheet)>;

// A workbook that is one XML file, held in memory: the first pass learns the worksheets' names
// and keeps the first one's cells; any other worksheet is read by a pass of its own when asked
// for. Throws what the first pass throws, and WorkbookError when it finds no worksheet.
std::unique_ptr<workbook::WorkbookFile>
openXmlWorkbook(std::string document, const std::string& fileName, XmlPassReader read);

// The same for the file, read whole (readFileBytes) and named by its file name; a file that does
// not fit into memory is refused with the message every reader gives.
std::unique_ptr<workbook::WorkbookFile> openXmlWorkbookFile(const std::filesystem::path& file,
                                                            XmlPassReader read);

// The same for a document already read whole, named displayName in messages.
std::unique_ptr<workbook::WorkbookFile>
openXmlWorkbookDocument(std::string document, const std::string& displayName, XmlPassReader read);

// The workbook of a document already in memory, its first worksheet with cells; displayName
// names it in messages.
workbook::Workbook readXmlWorkbookBytes(std::string_view document, const std::string& displayName,
                                        XmlPassReader read);

} // namespace pairsheet::formats::package
