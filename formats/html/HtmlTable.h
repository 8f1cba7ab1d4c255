#pragma once

#include "workbook/Sheet.h"

#include <string>
#include <string_view>

namespace pairsheet::formats::html {

// Fills sheet with the first <table> of an HTML document given as UTF-8, parsed by libxml2's
// HTML parser as forgivingly as a browser: each <tr> of the table (also inside <thead>, <tbody>
// and <tfoot>, not those of tables nested in its cells) is a row, each <td> and <th> a cell,
// placed beside the cells that colspan and rowspan of the rows above let through; the cells they
// cover stay empty. A cell holds its text as a browser shows it: entities decoded, <br> a line
// break, the text of other elements kept and their tags dropped (scripts and styles left out),
// each run of white space one space and none at a line's start or end; a no-break space stays.
// Returns false when the document holds no table. Throws WorkbookError naming fileName for a cell
// text of more than 32,767 characters or a table wider than 16,384 columns.
bool readFirstTable(std::string_view document, workbook::Sheet& sheet, const std::string& fileName);

} // namespace pairsheet::formats::html
