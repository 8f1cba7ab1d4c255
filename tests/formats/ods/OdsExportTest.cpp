// Tests of the .ods writer: saved files are read back by python3-odf, independently of our reader;
// refusals and write failures leave no file.
#include "formats/ods/OdsWriter.h"
#include "tests/support/CellSources.h"
#include "tests/support/ChildFaults.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::ods::writeOds;
using pairsheet::workbook::CellTextSource;
using pairsheet::workbook::escapedCellText;
using pairsheet::workbook::WorkbookError;

namespace {

std::string readBackWithOdf(const fs::path& file) {
    // Sending stderr into stdout puts a Python traceback into the returned text, where a failed
    // comparison shows it. The single quotes keep a path with spaces as one argument.
    const std::string command =
        std::string("/usr/bin/python3 '") + ODF_READBACK_SCRIPT + "' '" + file.string() + "' 2>&1";
    auto [out, status] = runProgram(command);
    if (status != 0)
        out += "python exit status " + std::to_string(status);
    return out;
}

// A cell as odf_readback.py prints it: the cell dump's escapes, and a tab as \t.
std::string escaped(const std::string& text) {
    std::string out;
    // escapedCellText leaves a tab as it is, so it is replaced here.
    for (char c : escapedCellText(text))
        out += c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

class OdsExport : public testing::Test {
protected:
    static void expectError(const std::function<void()>& save, const std::string& message) {
        EXPECT_EQ(messageOf<WorkbookError>(save), message);
    }

    // dir_ copies its path from this member, so the order of the two declarations matters.
    TempFolder folder_{"ods-export"};
    const fs::path dir_ = folder_.path();
};

TEST_F(OdsExport, odfReadsBackEveryTextAndEmptyCell) {
    // The fifth column is empty in four rows and the last row is empty throughout, to show that
    // trailing empties are dropped. The empty row before "Rest Tabelle 1" is followed by content
    // and must survive as a blank line.
    const Rows rows = {
        {"Übereinstimmungen", "", "Größe", "€ 5", ""},
        {"007", "1,5", "=1+2", "中文 😀 한국어", ""},
        {"  zwei führend", "nachgestellt  ", "a   b c", " ", "<&>\"'"},
        {"zwei\nZeilen", "\nvorn", "hinten\n", "Tab\tmitten", "\t"},
        {"", "", "", "", ""},
        {"Rest Tabelle 1", "", "", "", "letzte|Spalte\\"},
        {"", "", "", "", ""},
    };
    const fs::path file = dir_ / "Ergebnis.ods";
    writeOds(RowsSource(rows), "Morvalent Pairsheet", file);

    std::string expected = "mimetype-first\n# Morvalent Pairsheet\n";
    // Trailing empty cells and rows are not written, so the reader sees none.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        // Works on a copy, stripped from the end only: the row starting with "007" shrinks from
        // five cells to four, while the row starting with "Rest Tabelle 1" keeps the empty cells
        // in its middle.
        std::vector<std::string> cells(rows[r].begin(), rows[r].end());
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        for (std::size_t c = 0; c < cells.size(); ++c)
            expected += (c ? "|" : "") + escaped(cells[c]);
        expected += "\n";
    }
    EXPECT_EQ(readBackWithOdf(file), expected);
}

TEST_F(OdsExport, textsXmlCannotCarryAreAdjusted) {
    // CR alone and CRLF become line breaks; broken UTF-8 is left out.
    const fs::path file = dir_ / "Zeilenenden.ods";
    // CR and CRLF each count as one line break, so the first text returns as three lines. 0xFF
    // cannot occur in UTF-8 and is dropped, so x and w meet, whereas the properly encoded U+FFFD
    // is a character of its own and is kept.
    writeOds(RowsSource({{"a\rb\r\nc", std::string("x\xFFw\xEF\xBF\xBDv")}}), "Blatt", file);
    EXPECT_EQ(readBackWithOdf(file), "mimetype-first\n# Blatt\na\\nb\\nc|xw\xEF\xBF\xBDv\n");
}

TEST_F(OdsExport, charactersXmlCannotHoldAreRefusedNamingTheCell) {
    // XML 1.0 has no form for them and the format no escape, so nothing is written.
    const fs::path file = dir_ / "Steuerzeichen.ods";
    // The first text is built with its length of 8, since a plain literal would end at the zero
    // byte and leave "vor". The last two texts are well-formed UTF-8, but XML 1.0 excludes U+FFFE
    // and U+FFFF.
    const struct {
        std::string text;
        const char* code;
    } cases[] = {
        {std::string("vor\0nach", 8), "U+0000"},
        {"x\x01y", "U+0001"},
        {"Seite\x0C", "U+000C"},
        {"\x1F", "U+001F"},
        {"ende\xEF\xBF\xBE", "U+FFFE"},
        {"\xEF\xBF\xBF", "U+FFFF"},
    };
    for (const auto& c : cases) {
        expectError(
            [&] {
                // The text sits in the second row and second column, which is the B2 of the
                // message.
                writeOds(RowsSource({{"a", "b"}, {"c", c.text}}), "Blatt", file);
            },
            std::string("Die Datei \"Steuerzeichen.ods\" kann nicht gespeichert werden: "
                        "Die Zelle B2 enthält das Zeichen ") +
                c.code +
                ", das eine OpenDocument-Tabelle nicht speichern kann. Speichern Sie als "
                ".xlsx, .xls oder .csv.");
        EXPECT_FALSE(fs::exists(file)) << c.code;
    }
}

TEST_F(OdsExport, emptyBlockGivesAnEmptyTable) {
    const fs::path file = dir_ / "leer.ods";
    // Even a block without any text must give a named table; its four empty cells come back as one
    // blank line.
    writeOds(RowsSource({{"", ""}, {"", ""}}), "Leer", file);
    EXPECT_EQ(readBackWithOdf(file), "mimetype-first\n# Leer\n\n");
}

TEST_F(OdsExport, oversizedBlocksAreRefusedWithoutWriting) {
    const fs::path file = dir_ / "gross.ods";
    // 1,048,577 rows here and 16,385 columns below are each one past the limit, so a check that is
    // off by one would show.
    expectError(
        [&] { writeOds(UniformSource(1048577, 1, "x"), "Blatt", file); },
        "Die Datei \"gross.ods\" kann nicht gespeichert werden: Das Ergebnis hat 1.048.577 Zeilen, "
        "eine "
        "OpenDocument-Tabelle fasst aber höchstens 1.048.576 Zeilen. Speichern Sie als .csv.");
    expectError(
        [&] { writeOds(UniformSource(1, 16385, "x"), "Blatt", file); },
        "Die Datei \"gross.ods\" kann nicht gespeichert werden: Das Ergebnis hat 16.385 Spalten, "
        "eine "
        "OpenDocument-Tabelle fasst aber höchstens 16.384 Spalten. Speichern Sie als .csv.");
    // All six cells are too long; the message must name the first, A1.
    expectError([&] { writeOds(UniformSource(2, 3, std::string(32768, 'x')), "Blatt", file); },
                "Die Datei \"gross.ods\" kann nicht gespeichert werden: Die Zelle A1 enthält "
                "32.768 Zeichen, eine "
                "OpenDocument-Tabelle fasst aber höchstens 32.767 Zeichen je Zelle. Speichern Sie "
                "als .csv.");
    // A block of one short cell fits, so this refusal rests on the slash in the sheet name alone.
    expectError([&] { writeOds(UniformSource(1, 1, "x"), "Q1/2024", file); },
                "Die Datei \"gross.ods\" kann nicht gespeichert werden: Der Blattname \"Q1/2024\" "
                "ist in einer "
                "OpenDocument-Tabelle nicht erlaubt, er enthält eines der Zeichen [ ] * ? : / \\.");
    EXPECT_FALSE(fs::exists(file));

    // The largest cell still fits; an emoji counts as two characters.
    writeOds(UniformSource(1, 1, std::string(32765, 'x') + "😀"), "Blatt", file);
    // The output holds 32,765 letters, the emoji and the line break after the row. The emoji is
    // four bytes here but two units against the cell limit, which gives exactly 32,767.
    EXPECT_EQ(readBackWithOdf(file).size(),
              std::string("mimetype-first\n# Blatt\n").size() + 32765 + 4 + 1);
}

TEST_F(OdsExport, unwritableTargetsAreReportedAndNothingWritten) {
    expectError(
        [&] { writeOds(UniformSource(1, 1, "x"), "Blatt", dir_ / "fehlt" / "Ergebnis.ods"); },
        "Die Datei \"Ergebnis.ods\" kann nicht gespeichert werden. Der Ordner ist nicht "
        "vorhanden.");
    fs::create_directories(dir_ / "Ordner.ods");
    expectError([&] { writeOds(UniformSource(1, 1, "x"), "Blatt", dir_ / "Ordner.ods"); },
                "Die Datei \"Ordner.ods\" kann nicht gespeichert werden. Unter diesem Namen gibt "
                "es bereits einen Ordner.");

    // Has to follow the creation of Ordner.ods, which needs write access to dir_.
    makeReadOnlyForEveryone(dir_);
    const fs::path file = dir_ / "Ergebnis.ods";
    const int code = refusalInChild(
        withoutRoot, [&] { writeOds(UniformSource(1, 1, "x"), "Blatt", file); },
        "Die Datei \"Ergebnis.ods\" kann nicht gespeichert werden. Keine Berechtigung, in "
        "diesen Ordner zu schreiben.");
    EXPECT_EQ(code, 0) << kRefusalCodes;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(OdsExport, fullDiskIsReportedAndNoPartialFileLeft) {
    const fs::path file = dir_ / "voll.ods";
    // Distinct texts, so the compressed content outgrows the limit.
    class Counting : public CellTextSource {
    public:
        std::uint32_t rowCount() const override { return 200000; }
        std::uint32_t columnCount() const override { return 2; }
        std::string_view text(std::uint32_t row, std::uint32_t column) const override {
            // The factors make all 400,000 texts distinct: a column step adds 104,729, which is no
            // multiple of the row step 7,919. The largest value stays below 2^32, so nothing
            // wraps. The returned view points into text_ and holds until the next call.
            text_ = std::to_string(row * 7919u + column * 104729u);
            return text_;
        }

    private:
        mutable std::string text_;
    };
    // 64 << 10 is 65,536 bytes, less than one byte for every six of the cells.
    const int code = refusalInChild(
        withFileSizeLimit(64 << 10), [&] { writeOds(Counting(), "Blatt", file); },
        "Die Datei \"voll.ods\" kann nicht gespeichert werden. Auf dem Datenträger ist nicht genug "
        "Platz.");
    EXPECT_EQ(code, 0) << kRefusalCodes;
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
