/*
 * Chooses the format to save in from the file name and refuses, with a WorkbookError, a result
 * that the format cannot hold. The limits stand in one table, kFormats, which the name lookup, the
 * three checks and the lists of alternatives all walk, so a new format has to get its row there.
 * Each check returns silently when the result fits. Otherwise its message gives the amount, the
 * limit and the extensions of the other formats that pass the same test.
 */
#include "workbook/SaveFormat.h"

#include "workbook/MessageText.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookError.h"

#include <limits>
#include <vector>

namespace pairsheet::workbook {

namespace {

// No count is greater than this value, so a format with this limit passes the comparison for any
// result.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

struct FormatTraits {
    SaveFormat format;
    std::string_view extension;
    // The format as the sentence "... fasst aber höchstens ..." names it.
    std::string_view description;
    std::uint64_t maxRows;
    std::uint64_t maxColumns;
    // The longest cell text, in UTF-16 code units.
    std::uint64_t maxCellText;
    std::uint64_t maxSheets;
};

// In the order a message offers them as alternatives.
constexpr FormatTraits kFormats[] = {
    {SaveFormat::Xlsx, ".xlsx", "eine Excel-Arbeitsmappe (.xlsx)", kMaxRows, kMaxColumns,
     kMaxCellTextLength, kNoLimit},
    {SaveFormat::Ods, ".ods", "eine OpenDocument-Tabelle", kMaxRows, kMaxColumns,
     kMaxCellTextLength, kNoLimit},
    {SaveFormat::Xls, ".xls", "eine Excel-97-2003-Arbeitsmappe", 65536, 256, kMaxCellTextLength,
     kNoLimit},
    {SaveFormat::Csv, ".csv", "eine CSV-Datei", kNoLimit, kNoLimit, kNoLimit, 1},
};

const FormatTraits& traitsOf(SaveFormat format) {
    for (const FormatTraits& traits : kFormats)
        if (traits.format == format)
            return traits;
    // A format without a row gets the first entry, so that there is a reference to return in every
    // case.
    return kFormats[0];
}

// Only ext is folded to lower case; the second argument has to be lower case already, as the
// extensions in kFormats are.
bool sameExtension(std::string_view ext, std::string_view lowerCase) {
    if (ext.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char c = ext[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lowerCase[i])
            return false;
    }
    return true;
}

// ".xlsx, .ods oder .csv": the extensions of the formats that pass the test, in offering order.
template <typename Test> std::string extensionList(Test holds) {
    std::vector<std::string_view> holding;
    for (const FormatTraits& traits : kFormats)
        if (holds(traits))
            holding.push_back(traits.extension);
    std::string list;
    for (std::size_t i = 0; i < holding.size(); ++i) {
        // The last extension is joined with " oder ", those between with a comma; a single one
        // stands alone.
        if (i > 0)
            list += i + 1 == holding.size() ? " oder " : ", ";
        list += holding[i];
    }
    return list;
}

} // namespace

SaveFormat saveFormatFor(std::string_view fileName) {
    // A name without a known extension, such as "bericht" or "bericht.txt", gets the .xls format.
    return saveFormatNamedBy(fileName).value_or(SaveFormat::Xls);
}

std::optional<SaveFormat> saveFormatNamedBy(std::string_view fileName) {
    // The folders are cut off first, so that the dot in "daten.alt/bericht" is not taken for the
    // start of an extension.
    const std::size_t slash = fileName.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // The last dot counts: "bericht.xls.csv" is CSV.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view ext = name.substr(dot);
    for (const FormatTraits& traits : kFormats)
        if (sameExtension(ext, traits.extension))
            return traits.format;
    return std::nullopt;
}

void checkResultFits(SaveFormat format, const std::string& fileName, std::uint64_t rows,
                     std::uint64_t columns) {
    const FormatTraits& traits = traitsOf(format);
    std::string excess;
    // Rows come first, so a result both too long and too wide is reported by its rows alone: 70000
    // rows and 300 columns for .xls give "70.000 Zeilen" against "65.536 Zeilen". The formats
    // offered below are still tested for both.
    if (rows > traits.maxRows)
        excess = groupedNumber(rows) + " Zeilen, " + std::string(traits.description) +
                 " fasst aber höchstens " + groupedNumber(traits.maxRows) + " Zeilen.";
    else if (columns > traits.maxColumns)
        excess = groupedNumber(columns) + " Spalten, " + std::string(traits.description) +
                 " fasst aber höchstens " + groupedNumber(traits.maxColumns) + " Spalten.";
    else
        return;
    // The list of alternatives is not empty here: CSV has no limit on rows or columns, so it is
    // offered for any other format and does not get this far itself.
    throw WorkbookError("Die Datei \"" + fileName +
                        "\" kann nicht gespeichert werden: Das Ergebnis hat " + excess +
                        " Speichern Sie als " + formatsHolding(rows, columns, format) + ".");
}

void checkCellTextFits(SaveFormat format, const std::string& fileName, std::uint64_t row,
                       std::uint64_t column, std::uint64_t length) {
    const FormatTraits& traits = traitsOf(format);
    if (length <= traits.maxCellText)
        return;
    // The .xlsx, .ods and .xls rows share one text limit, so a text too long for one of them
    // leaves .csv to offer.
    throw WorkbookError("Die Datei \"" + fileName + "\" kann nicht gespeichert werden: Die Zelle " +
                        cellName(row, column) + " enthält " + groupedNumber(length) + " Zeichen, " +
                        std::string(traits.description) + " fasst aber höchstens " +
                        groupedNumber(traits.maxCellText) +
                        " Zeichen je Zelle. Speichern Sie als " +
                        extensionList([&](const FormatTraits& other) {
                            return other.format != format && length <= other.maxCellText;
                        }) +
                        ".");
}

void checkSheetCountFits(SaveFormat format, const std::string& fileName, std::uint64_t sheets) {
    const FormatTraits& traits = traitsOf(format);
    if (sheets <= traits.maxSheets)
        return;
    // CSV alone has a sheet limit, and it is 1, which is why "nur eines" can be fixed wording; a
    // format with another limit would need the number from the table. For CSV the list reads
    // ".xlsx, .ods oder .xls".
    throw WorkbookError(
        "Die Datei \"" + fileName + "\" kann nicht gespeichert werden: Das Ergebnis hat " +
        groupedNumber(sheets) + " Tabellenblätter, " + std::string(traits.description) +
        " fasst aber nur eines. Speichern Sie als " + extensionList([&](const FormatTraits& other) {
            return other.format != format && sheets <= other.maxSheets;
        }) +
        ".");
}

std::string formatsHolding(std::uint64_t rows, std::uint64_t columns, SaveFormat except) {
    // Both limits have to hold, and except is left out whether it would hold the result or not.
    return extensionList([&](const FormatTraits& traits) {
        return traits.format != except && rows <= traits.maxRows && columns <= traits.maxColumns;
    });
}

} // namespace pairsheet::workbook
