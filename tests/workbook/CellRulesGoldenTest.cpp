#include "automation/VariantText.h"
#include "exchange/LoadSheet.h"
#include "server/SheetModel.h"
#include "server/WorkbookFiles.h"
#include "tests/support/GoldenCases.h"
#include "tests/support/ReadFile.h"
#include "workbook/SheetDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace pairsheet;
using namespace pairsheet::test;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "cellrules";

// Every input of every case: one case folder holds the same cells in each format a producer can
// write, as input.<ext> or input-<producer>.<ext>.
std::vector<std::string> caseInputs(const fs::path& root) {
    std::vector<std::string> inputs;
    for (const std::string& folder : caseFolders(root, "expected.txt"))
        for (const auto& entry : fs::directory_iterator(root / folder))
            if (entry.path().filename().string().starts_with("input"))
                inputs.push_back(folder + "/" + entry.path().filename().string());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The first sheet as the user sees it under German settings, one line per row, cells joined by
// "|" as in a sheet dump: the values the server hands out for a load, turned into text the way the
// grid does when error values load as text.
std::string shownSheet(const fs::path& file) {
    const auto german = automation::LocaleSettings::german();
    const auto book = server::openWorkbookFile(file.string());
    const server::SheetModel sheet(server::readWorksheet(*book, 0, file.string()), german);
    std::string out;
    for (std::uint32_t row = 1; row <= sheet.lastRow(); ++row) {
        for (std::uint32_t column = 1; column <= sheet.lastColumn(); ++column) {
            if (column > 1)
                out += '|';
            out += workbook::escapedCellText(
                loadedCellText(sheet.value(row, column), german, LoadOptions{true}));
        }
        out += '\n';
    }
    return out;
}

} // namespace

class CellRulesGolden : public testing::TestWithParam<std::string> {};

TEST_P(CellRulesGolden, showsWhatTheProducerStored) {
    const fs::path input = kDataDir / GetParam();
    EXPECT_EQ(shownSheet(input), readFile(input.parent_path() / "expected.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CellRulesGolden, testing::ValuesIn(caseInputs(kDataDir)), caseName);

class CellRulesRefused : public testing::TestWithParam<std::string> {};

TEST_P(CellRulesRefused, namesTheFileAndTheCell) {
    const fs::path folder = kDataDir / "fail" / GetParam();
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with("input"))
            continue;
        try {
            shownSheet(entry.path());
            ADD_FAILURE() << "no error for " << entry.path().filename().string();
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), expectedError(folder));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CellRulesRefused,
                         testing::ValuesIn(caseFolders(kDataDir / "fail", "expected-error.txt")),
                         caseName);
