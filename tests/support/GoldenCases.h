#pragma once

#include "tests/support/ReadFile.h"
#include "workbook/Sheet.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace pairsheet::test {

// The folders below root that hold a file named inputName, sorted: the cases of one loop test.
inline std::vector<std::string> caseFolders(const std::filesystem::path& root,
                                            const std::string& inputName) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / inputName))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A case folder's name as a test name, which GoogleTest allows only letters, digits and "_".
inline std::string caseName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// expected-error.txt (or another expected text) of a case without the line end an editor leaves
// at its end.
inline std::string expectedError(const std::filesystem::path& folder,
                                 const std::string& name = "expected-error.txt") {
    std::string expected = readFile(folder / name);
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    return expected;
}

// A golden case read into book: its first sheet dumps as the case's expected.txt and, where the
// case has an expected-sheets.txt, that lists the book's sheets in tab order, one name a line,
// the active one marked " (aktiv)".
inline void expectGoldenBook(const workbook::Workbook& book, const std::filesystem::path& folder) {
    ASSERT_FALSE(book.sheets.empty());
    EXPECT_EQ(workbook::dumpSheet(book.sheets[0]), readFile(folder / "expected.txt"));
    if (!std::filesystem::exists(folder / "expected-sheets.txt"))
        return;
    std::string names;
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        names += book.sheets[i].name + (i == book.activeSheet ? " (aktiv)\n" : "\n");
    EXPECT_EQ(names, readFile(folder / "expected-sheets.txt"));
}

// A fail case: read(folder / inputName) must throw a WorkbookError whose message contains the
// case's expected-error.txt and names the file in quotes.
template <typename Read>
void expectReadRefused(const std::filesystem::path& folder, const std::string& inputName,
                       Read read) {
    const std::string expected = expectedError(folder);
    try {
        read(folder / inputName);
        ADD_FAILURE() << "no error for " << folder.filename().string();
    } catch (const workbook::WorkbookError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(expected), std::string::npos) << message;
        EXPECT_NE(message.find("\"" + inputName + "\""), std::string::npos) << message;
    }
}

} // namespace pairsheet::test
