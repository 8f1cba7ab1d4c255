#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairsheet::workbook {

// The file formats a result is saved in.
enum class SaveFormat { Xls, Xlsx, Ods, Csv };

// The format a save under fileName writes, by the extension of the name's last part compared
// without regard to case: .xlsx, .ods and .csv as named, .xls and every other name the Excel
// 97-2003 format. A name that is only an extension (".csv") counts as that extension.
SaveFormat saveFormatFor(std::string_view fileName);

// The format whose extension ends fileName's last part (compared as saveFormatFor does); nothing
// when the name has no extension of a save format.
std::optional<SaveFormat> saveFormatNamedBy(std::string_view fileName);

// Throws WorkbookError, before anything is written, when a sheet of rows x columns is larger
// than the format holds (.xls 65,536 x 256, .xlsx and .ods 1,048,576 x 16,384, .csv no limit):
// 'Die Datei "x.xls" kann nicht gespeichert werden: Das Ergebnis hat 65.537 Zeilen, eine
// Excel-97-2003-Arbeitsmappe fasst aber höchstens 65.536 Zeilen. Speichern Sie als .xlsx, .ods
// oder .csv.' fileName is named as given; writers and the program pass it without its folder.
void checkResultFits(SaveFormat format, const std::string& fileName, std::uint64_t rows,
                     std::uint64_t columns);

// Throws WorkbookError, before anything is written, when a cell's text of `length` characters
// (UTF-16 code units, as the formats count) is longer than the format holds (.xls, .xlsx and .ods
// 32,767, .csv no limit): 'Die Datei "x.ods" kann nicht gespeichert werden: Die Zelle B2 enthält
// 32.768 Zeichen, eine OpenDocument-Tabelle fasst aber höchstens 32.767 Zeichen je Zelle.
// Speichern Sie als .csv.' row and column count from 1.
void checkCellTextFits(SaveFormat format, const std::string& fileName, std::uint64_t row,
                       std::uint64_t column, std::uint64_t length);

// Throws WorkbookError, before anything is written, when a workbook of that many sheets cannot be
// saved in the format (.csv holds one sheet): 'Die Datei "x.csv" kann nicht gespeichert werden:
// Das Ergebnis hat 4 Tabellenblätter, eine CSV-Datei fasst aber nur eines. Speichern Sie als
// .xlsx, .ods oder .xls.'
void checkSheetCountFits(SaveFormat format, const std::string& fileName, std::uint64_t sheets);

// The formats other than `except` that hold a sheet of rows x columns, as a message offers them
// to choose instead: ".xlsx, .ods oder .csv". CSV holds every sheet, so the list is never empty.
std::string formatsHolding(std::uint64_t rows, std::uint64_t columns, SaveFormat except);

} // namespace pairsheet::workbook
