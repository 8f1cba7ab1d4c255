#pragma once

#include "formats/package/ZipPackage.h"
#include "workbook/InputFormat.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pairsheet::server {

// How much of a file the content tests look at.
inline constexpr std::size_t kContentHeadBytes = std::size_t{64} << 10;

// The format of a file by its content, never by its name: the formats of workbook::inputFormats()
// are asked in that order, each by its reader's own content test over head, the file's first
// bytes (up to kContentHeadBytes); the package formats (.xlsx, .ods) by a test over the opened
// zip package, which package() opens when one of them is asked. CSV claims whatever is not
// markup, so an XML or HTML file that no markup format claims, and a zip package of no workbook,
// is refused. Throws WorkbookError: 'Die Datei "x" ist leer.' for a file without bytes, the
// refusal of csv::notATable for a file no format claims, and what opening the package throws.
workbook::InputFormat
detectInputFormat(std::string_view head,
                  const std::function<formats::package::ZipPackage&()>& package,
                  const std::string& displayName);

class InputFile;

// The format of an input opened once: detectInputFormat over its first bytes, a zip package opened
// over the same opening (a stream read whole first) and kept in package for the reader.
workbook::InputFormat detectInputFormat(InputFile& input,
                                        std::optional<formats::package::ZipPackage>& package);

// Opens the input with the reader of format, reading on from the opening that was checked; a
// package detectInputFormat opened is taken over. Throws what that reader throws.
std::unique_ptr<workbook::WorkbookFile>
openAsFormat(workbook::InputFormat format, InputFile& input,
             std::optional<formats::package::ZipPackage> package);

} // namespace pairsheet::server
