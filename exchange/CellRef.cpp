#include "SaveWorkbook.h"

#include <algorithm>

namespace pairsheet {

std::string CellRef(int row, int column) {
    std::string letters;
    // Bijective base 26: there is no zero digit, so Z is followed by AA.
    for (int rest = column; rest > 0; rest = (rest - 1) / 26)
        letters += static_cast<char>('A' + (rest - 1) % 26);
    std::reverse(letters.begin(), letters.end());
    return letters + std::to_string(row);
}

} // namespace pairsheet
