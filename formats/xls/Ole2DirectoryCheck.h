#pragma once

#include <string>

// libgsf's input type, named here so that users of this header need not include libgsf.
typedef struct _GsfInput GsfInput;

namespace pairsheet::formats::xls {

// libgsf reads an OLE2 directory by recursion, one stack frame for every entry along a chain of
// siblings and children, and sorts each entry into its folder's list one by one. The directory is
// a balanced tree, at most a few dozen entries deep however many it holds; a damaged file that
// chains tens of thousands of entries would exhaust the stack or take minutes. This walks the
// directory first without recursion, following the links libgsf follows in the order it follows
// them, and throws WorkbookError "Die Datei "<fileName>" ist beschädigt: der Dateicontainer ist
// unlesbar." when libgsf would reach any entry deeper than 1,024 levels. Anything else that is
// wrong with the container is left to libgsf.
void checkOle2DirectoryDepth(GsfInput* input, const std::string& fileName);

} // namespace pairsheet::formats::xls
