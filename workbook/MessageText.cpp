/*
 * Builds the German texts shown to the user about files and cells: cell names, grouped numbers and
 * whole error sentences. The sentence functions only put names into fixed wording and return it;
 * raising the error is left to the caller. Limits such as 32.767 characters or 1.048.576 rows are
 * part of that wording, so a changed limit has to be carried over here by hand.
 */
#include "workbook/MessageText.h"

namespace pairsheet::workbook {

std::string cellName(std::uint64_t row, std::uint64_t column) {
    std::string letters;
    // The letters have no zero digit, hence c - 1 in both places: column 28 gives 27 % 26 = 1,
    // "B", then c = 27 / 26 = 1, "A", together "AB". Column 0 gives no letters.
    for (std::uint64_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

std::string groupedNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so a dot already set does not shift the places still to come: 1048577
    // gets one at 4, then at 1. The index is signed because it drops below zero.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    return digits;
}

std::string passwordProtectedMessage(const std::string& fileName) {
    return "Die Datei \"" + fileName +
           "\" ist kennwortgeschützt und kann nicht geöffnet werden. Heben Sie den "
           "Kennwortschutz in der Tabellenkalkulation auf und speichern Sie die Datei erneut.";
}

std::string tooLargeForMemoryMessage(const std::string& fileName) {
    return "Die Datei \"" + fileName + "\" ist zu groß für den verfügbaren Arbeitsspeicher.";
}

std::string textTooLongMessage(const std::string& fileName, const std::string& place) {
    return "Die Datei \"" + fileName + "\" enthält " + place +
           " einen Text mit mehr als 32.767 Zeichen; eine Zelle fasst höchstens 32.767 Zeichen.";
}

std::string beyondRowsMessage(const std::string& fileName, const std::string& sheetName) {
    return "Die Datei \"" + fileName + "\" hat im Tabellenblatt \"" + sheetName +
           "\" Werte jenseits von 1.048.576 Zeilen; ein Tabellenblatt fasst höchstens 1.048.576 "
           "Zeilen.";
}

std::string beyondColumnsMessage(const std::string& fileName, const std::string& sheetName) {
    return "Die Datei \"" + fileName + "\" hat im Tabellenblatt \"" + sheetName +
           "\" Werte jenseits von 16.384 Spalten; ein Tabellenblatt fasst höchstens 16.384 "
           "Spalten.";
}

std::string outOfMemoryOnSaveMessage(const std::string& fileName) {
    return "Die Datei \"" + fileName +
           "\" kann nicht gespeichert werden: Der Arbeitsspeicher reicht nicht aus.";
}

} // namespace pairsheet::workbook
