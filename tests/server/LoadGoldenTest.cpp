// Golden cases of a whole load through the pairsheet-server process: every folder under
// tests/data/load holds the same sheet in several formats and the table each must load as (and,
// where it leaves cells out, the note it gives), and the folders under tests/data/html, xml2003
// and fods hold files of those formats and the tables they load as; every folder under their
// fail/ holds a file that is refused and the message its load gives.
// Every folder under tests/data/sheets names a worksheet of the workbooks there and the table it
// loads as (or, under fail/, the message of a sheet the workbooks do not have).
#include "automation/Dispatch.h"
#include "exchange/LoadTable.h"
#include "tests/support/GoldenCases.h"
#include "tests/support/GridDump.h"
#include "tests/support/ReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;

const fs::path kDataDir = PAIRSHEET_TEST_DATA_DIR;

// The folders of load cases below the test data, each with its fail/ folder.
const char* const kLoadRoots[] = {"load", "html", "xml2003", "fods"};

// "root/case/input.ext" (or "root/fail/case/input.ext" for the fail cases) for every input file
// of every case folder below each root.
std::vector<std::string> inputFiles(bool failCases) {
    std::vector<std::string> files;
    for (const std::string root : kLoadRoots) {
        const std::string below = failCases ? root + "/fail" : root;
        for (const auto& folder : fs::directory_iterator(kDataDir / below))
            if (folder.is_directory() && folder.path().filename() != "fail")
                for (const auto& file : fs::directory_iterator(folder.path()))
                    if (file.path().stem() == "input")
                        files.push_back(below + "/" + folder.path().filename().string() + "/" +
                                        file.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string inputName(const testing::TestParamInfo<std::string>& info) {
    return test::caseName(info);
}

class GoldenLoad : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { registerSpreadsheetServer(PAIRSHEET_BIN_DIR); }
    void TearDown() override { automation::unregisterServer("Excel.Application"); }

    automation::AutomationRuntime runtime;
};

class LoadedTable : public GoldenLoad {};

// A case with expected-note.txt is a load that left cells out and says so; the others say nothing.
TEST_P(LoadedTable, matchesStatusRowsAndNote) {
    const fs::path input = kDataDir / GetParam();
    std::string note = "vorher";
    const TableGrid table = loadTable(input.string(), std::nullopt, LoadOptions{}, &note);
    EXPECT_EQ(tableStatusText(table) + "\n" + test::dumpGrid(table),
              test::readFile(input.parent_path() / "expected.txt"));
    EXPECT_EQ(table.fixedRows(), 1);
    const fs::path expectedNote = input.parent_path() / "expected-note.txt";
    EXPECT_EQ(note, fs::exists(expectedNote)
                        ? test::expectedError(input.parent_path(), "expected-note.txt")
                        : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadedTable, testing::ValuesIn(inputFiles(false)), inputName);

class RefusedLoad : public GoldenLoad {};

TEST_P(RefusedLoad, failsWithTheMessage) {
    const fs::path input = kDataDir / GetParam();
    try {
        loadTable(input.string());
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& error) {
        EXPECT_EQ(error.what(), test::expectedError(input.parent_path()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedLoad, testing::ValuesIn(inputFiles(true)), inputName);

// An error value refused by default loads as its German name with error values as text, in the
// binary workbook as in every other format.
TEST_F(GoldenLoad, xlsbErrorValuesLoadAsTheirNames) {
    const fs::path folder = kDataDir / "load" / "fail" / "error-cell-xlsb";
    const TableGrid table =
        loadTable((folder / "input.xlsb").string(), std::nullopt, LoadOptions{true});
    EXPECT_EQ(test::dumpGrid(table), test::readFile(folder / "expected-with-error-values.txt"));
}

const fs::path kSheetsDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "sheets";

// "case/input.ext" for every case folder below root and every workbook of the chosen-sheet cases.
std::vector<std::string> chosenSheetCases(const fs::path& root) {
    std::vector<std::string> cases;
    for (const std::string& folder : test::caseFolders(root, "sheet.txt"))
        for (const char* input : {"input.xls", "input.xlsx", "input.ods"})
            cases.push_back(folder + "/" + input);
    return cases;
}

// The case's sheet.txt: the worksheet as the user names it.
std::string chosenSheet(const fs::path& folder) {
    std::string sheet = test::readFile(folder / "sheet.txt");
    while (!sheet.empty() && sheet.back() == '\n')
        sheet.pop_back();
    return sheet;
}

class ChosenSheet : public GoldenLoad {};

TEST_P(ChosenSheet, loadsThatWorksheet) {
    const fs::path folder = kSheetsDir / fs::path(GetParam()).parent_path();
    const fs::path input = kSheetsDir / fs::path(GetParam()).filename();
    const TableGrid table = loadTable(input.string(), chosenSheet(folder));
    EXPECT_EQ(tableStatusText(table) + "\n" + test::dumpGrid(table),
              test::readFile(folder / "expected.txt"));
    EXPECT_EQ(table.fixedRows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChosenSheet, testing::ValuesIn(chosenSheetCases(kSheetsDir)),
                         inputName);

class UnknownSheet : public GoldenLoad {};

TEST_P(UnknownSheet, failsListingTheWorksheets) {
    const fs::path folder = kSheetsDir / "fail" / fs::path(GetParam()).parent_path();
    const std::string input = fs::path(GetParam()).filename().string();
    std::string expected = test::expectedError(folder);
    expected.replace(expected.find("{file}"), 6, input);
    try {
        loadTable((kSheetsDir / input).string(), chosenSheet(folder));
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& error) {
        EXPECT_EQ(error.what(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnknownSheet,
                         testing::ValuesIn(chosenSheetCases(kSheetsDir / "fail")), inputName);

} // namespace
