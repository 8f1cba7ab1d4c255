#pragma once

#include <string>

// libgsf's input type, named here so that users of this header need not include libgsf.
typedef struct _GsfInput GsfInput;

namespace pairsheet::formats::xls {

// Opens the OLE2 container of an .xls file and reads its workbook stream ("Workbook", or "Book"
// for Excel 5.0/95, names compared without case) whole. Throws WorkbookError naming the file
// for an empty file, a file without such a container (telling the formats before Excel 5.0 by
// their first bytes), an encrypted package, a container that holds no workbook stream or two of
// one name, and a stream that is damaged or empty.
std::string readWorkbookStream(GsfInput* input, const std::string& name);

} // namespace pairsheet::formats::xls
