#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::workbook {

// The file formats a table is read from.
enum class InputFormat { Xls, Xlsx, Xlsb, Ods, FlatOds, Xml2003, Html, Csv };

// What the program says of an input format: its extensions (lower case, with the dot) and the
// text the open dialog describes it with. The readers and their content tests live with each
// format's reader; this part is what the window and the server both name.
struct InputFormatInfo {
    InputFormat format;
    std::string_view dialogText; // "Exceltabellen", shown with the extensions in brackets
    std::vector<std::string_view> extensions;
};

// Every input format in the order its content is tested when a file is opened: the binary and
// package formats first, whose signatures are certain, then the markup formats by their root
// element, and CSV last, as the last resort for text that none of the others claims. The open
// dialog lists them in the same order.
std::span<const InputFormatInfo> inputFormats();

// The entry of one format.
const InputFormatInfo& inputFormatInfo(InputFormat format);

// "Exceltabellen (*.xls)": the entry's filter as the open dialog shows it.
std::string dialogFilter(const InputFormatInfo& info);

// "Alle Tabellen (*.xls *.xlsx ... *.csv)": the filter of every format together.
std::string allTablesFilter();

} // namespace pairsheet::workbook
