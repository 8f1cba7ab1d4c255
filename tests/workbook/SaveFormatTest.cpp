// Which format a file name saves in, and which results each format refuses with which advice.
#include "workbook/SaveFormat.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using pairsheet::workbook::checkResultFits;
using pairsheet::workbook::SaveFormat;
using pairsheet::workbook::saveFormatFor;
using pairsheet::workbook::saveFormatNamedBy;
using pairsheet::workbook::WorkbookError;

// Only the last extension of the last path component counts, in any letter case: "archiv.tar.csv"
// is Csv, but "Ergebnis.csv.bak" and "ordner.csv/Ergebnis" fall back to Xls. A name that is
// nothing but an extension, such as ".csv", counts too, although
// std::filesystem::path::extension() would return an empty path for it.
TEST(SaveFormat, extensionChoosesTheFormatAndEverythingElseIsXls) {
    // named: whether the name carries the extension of a save format itself.
    const struct {
        const char* fileName;
        SaveFormat format;
        bool named;
    } cases[] = {
        {"Ergebnis.xlsx", SaveFormat::Xlsx, true},
        {"Ergebnis.XLSX", SaveFormat::Xlsx, true},
        {"Ergebnis.ods", SaveFormat::Ods, true},
        {"Ergebnis.Csv", SaveFormat::Csv, true},
        {"/ablage/2026/Ergebnis.csv", SaveFormat::Csv, true},
        {".csv", SaveFormat::Csv, true},
        {"/ablage/.ods", SaveFormat::Ods, true},
        {"archiv.tar.csv", SaveFormat::Csv, true},
        {"Ergebnis.xls", SaveFormat::Xls, true},
        {"Ergebnis", SaveFormat::Xls, false},
        {"Ergebnis.txt", SaveFormat::Xls, false},
        {"Ergebnis.xlsm", SaveFormat::Xls, false},
        {"Ergebnis.csv.bak", SaveFormat::Xls, false},
        {"ordner.csv/Ergebnis", SaveFormat::Xls, false},
        {"", SaveFormat::Xls, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveFormatFor(c.fileName), c.format) << c.fileName;
        // Tells a chosen .xls from the fallback: "Ergebnis.xls" and "Ergebnis" both save as Xls,
        // but the second must give nullopt here.
        EXPECT_EQ(saveFormatNamedBy(c.fileName),
                  c.named ? std::optional<SaveFormat>(c.format) : std::nullopt)
            << c.fileName;
    }
}

// Turns the exception of checkResultFits into a value, so that accepted and refused sizes fit one
// table: nullopt means the result fits. An exception of another type passes through and fails the
// test. The fixed name "Ergebnis" must match the one in the prefix of the expected messages.
std::optional<std::string> refusal(SaveFormat format, std::uint64_t rows, std::uint64_t columns) {
    try {
        checkResultFits(format, "Ergebnis", rows, columns);
    } catch (const WorkbookError& error) {
        return error.what();
    }
    return std::nullopt;
}

TEST(SaveFormat, eachFormatTakesUpToItsLimitAndNamesTheFormatsThatHoldMore) {
    const std::string prefix =
        "Die Datei \"Ergebnis\" kann nicht gespeichert werden: Das Ergebnis hat ";
    // The sizes lie at a limit and one past it, for rows and columns separately. The advice
    // depends on the size: 65,537 rows still fit .xlsx and .ods, so an .xls refusal offers both
    // besides .csv, whereas 1,100,000 rows leave .csv alone. The .csv row uses the largest 32-bit
    // number for both counts.
    const struct {
        const char* name;
        SaveFormat format;
        std::uint64_t rows;
        std::uint64_t columns;
        // The whole message expected, or nullopt when the format takes the result.
        std::optional<std::string> message;
    } cases[] = {
        {"xls at its limit", SaveFormat::Xls, 65536, 256, std::nullopt},
        {"xls one row more", SaveFormat::Xls, 65537, 1,
         prefix + "65.537 Zeilen, eine Excel-97-2003-Arbeitsmappe fasst aber höchstens 65.536 "
                  "Zeilen. Speichern Sie als .xlsx, .ods oder .csv."},
        {"xls one column more", SaveFormat::Xls, 1, 257,
         prefix + "257 Spalten, eine Excel-97-2003-Arbeitsmappe fasst aber höchstens 256 "
                  "Spalten. Speichern Sie als .xlsx, .ods oder .csv."},
        {"xls offers only what holds the result", SaveFormat::Xls, 1100000, 2,
         prefix + "1.100.000 Zeilen, eine Excel-97-2003-Arbeitsmappe fasst aber höchstens "
                  "65.536 Zeilen. Speichern Sie als .csv."},
        {"xlsx at its limit", SaveFormat::Xlsx, 1048576, 16384, std::nullopt},
        {"xlsx one row more", SaveFormat::Xlsx, 1048577, 1,
         prefix + "1.048.577 Zeilen, eine Excel-Arbeitsmappe (.xlsx) fasst aber höchstens "
                  "1.048.576 Zeilen. Speichern Sie als .csv."},
        {"xlsx one column more", SaveFormat::Xlsx, 300, 16385,
         prefix + "16.385 Spalten, eine Excel-Arbeitsmappe (.xlsx) fasst aber höchstens 16.384 "
                  "Spalten. Speichern Sie als .csv."},
        {"ods one row more", SaveFormat::Ods, 1048577, 20,
         prefix + "1.048.577 Zeilen, eine OpenDocument-Tabelle fasst aber höchstens 1.048.576 "
                  "Zeilen. Speichern Sie als .csv."},
        {"csv has no limit", SaveFormat::Csv, 4294967295u, 4294967295u, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.format, c.rows, c.columns), c.message) << c.name;
}

TEST(SaveFormat, cellTextsUpTo32767CharactersFitEveryFormatAndOnlyCsvHoldsLonger) {
    using pairsheet::workbook::checkCellTextFits;
    // The numbers are row, column and length of the text; 32767 is the longest that these three
    // formats take.
    for (const SaveFormat format : {SaveFormat::Xls, SaveFormat::Xlsx, SaveFormat::Ods})
        EXPECT_NO_THROW(checkCellTextFits(format, "Ergebnis", 1, 1, 32767));
    EXPECT_NO_THROW(checkCellTextFits(SaveFormat::Csv, "Ergebnis.csv", 1, 1, 1000000));
    try {
        // One character too many. Row 7 and column 28 must appear as AB7: columns 1 to 26 are A to
        // Z, 27 is AA and 28 is AB.
        checkCellTextFits(SaveFormat::Ods, "Ergebnis.ods", 7, 28, 32768);
        ADD_FAILURE() << "no error for a text of 32,768 characters";
    } catch (const WorkbookError& error) {
        EXPECT_STREQ(error.what(),
                     "Die Datei \"Ergebnis.ods\" kann nicht gespeichert werden: Die Zelle AB7 "
                     "enthält 32.768 Zeichen, eine OpenDocument-Tabelle fasst aber höchstens "
                     "32.767 Zeichen je Zelle. Speichern Sie als .csv.");
    }
}

TEST(SaveFormat, alternativesLeaveOutTheRefusingFormat) {
    using pairsheet::workbook::formatsHolding;
    // 10 by 10 fits every format, so just the excluded one is missing from the list.
    EXPECT_EQ(formatsHolding(10, 10, SaveFormat::Ods), ".xlsx, .xls oder .csv");
    // 70,000 rows exceed the 65,536 of .xls, which drops out as well; with two names left, "oder"
    // joins them without a comma.
    EXPECT_EQ(formatsHolding(70000, 10, SaveFormat::Ods), ".xlsx oder .csv");
    // .csv is left out when it is the format passed in, although it has no size limit.
    EXPECT_EQ(formatsHolding(10, 10, SaveFormat::Csv), ".xlsx, .ods oder .xls");
}

} // namespace
