#include "server/WorkbookFiles.h"

#include "automation/CallProgress.h"
#include "automation/Cancellation.h"
#include "automation/RemoteServer.h"
#include "formats/csv/CsvWriter.h"
#include "formats/ods/OdsWriter.h"
#include "formats/package/ZipPackage.h"
#include "formats/xls/XlsWriter.h"
#include "formats/xlsx/XlsxWriter.h"
#include "server/AtomicFileReplacement.h"
#include "server/DispatchSupport.h"
#include "server/InputFile.h"
#include "server/InputFormatReaders.h"
#include "workbook/ReadProgress.h"
#include "workbook/SaveFormat.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace pairsheet::server {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failSave(const std::string& fileName, const std::string& reason) {
    throwRefusal("Die Datei \"" + fileName + "\" konnte nicht gespeichert werden: " + reason);
}

[[noreturn]] void failSave(const std::string& fileName, int error) {
    failSave(fileName, workbook::systemErrorReason(error, workbook::FileAccess::Write));
}

// Replaces every occurrence of the temporary file's name in a writer's message by the name the
// caller chose: the user never sees the temporary file.
std::string withTargetName(std::string message, const std::string& temporary,
                           const std::string& target) {
    for (std::size_t at = message.find(temporary); at != std::string::npos;
         at = message.find(temporary, at + target.size()))
        message.replace(at, temporary.size(), target);
    return message;
}

// Refuses, before anything is created, a name that a save must not replace: a folder, a named
// pipe, a device or a socket, and a file the user may not write (which the folder's permission
// alone would let the rename replace).
void refuseUnsuitableTarget(const std::string& fileName, const ReplacementTarget& target) {
    using Kind = ReplacementTarget::Kind;
    switch (target.kind) {
    case Kind::Missing:
        return;
    case Kind::RegularFile:
        if (!target.writable)
            throwRefusal("Die Datei \"" + fileName + "\" ist schreibgeschützt.");
        return;
    case Kind::Folder:
        failSave(fileName, EISDIR);
    case Kind::Fifo:
        failSave(fileName, "Unter diesem Namen gibt es bereits eine benannte Pipe, keine "
                           "gewöhnliche Datei");
    case Kind::Device:
        failSave(fileName, "Unter diesem Namen gibt es bereits ein Gerät, keine gewöhnliche Datei");
    case Kind::Socket:
        failSave(fileName,
                 "Unter diesem Namen gibt es bereits einen Socket, keine gewöhnliche Datei");
    }
}

// The server ends itself when an allocation fails where no exception may pass; while a reader
// works, a failed allocation throws instead, so the reader can say which file was too large.
class ThrowingAllocation {
public:
    ThrowingAllocation() : previous_(std::set_new_handler(nullptr)) {}
    ~ThrowingAllocation() { std::set_new_handler(previous_); }
    ThrowingAllocation(const ThrowingAllocation&) = delete;
    ThrowingAllocation& operator=(const ThrowingAllocation&) = delete;

private:
    std::new_handler previous_;
};

// The cells as a writer reads them, row by row, reported as the save's progress (the rows of the
// sheets before this one counted as done), during a call the program may ask to give up: once it
// has, every remaining cell reads as empty, so that the writer runs out quickly; the save is then
// refused before the file takes the target's place.
class StoppableCells : public workbook::CellTextSource {
public:
    StoppableCells(const workbook::CellTextSource& cells, std::uint64_t rowsBefore,
                   std::uint64_t allRows)
        : cells_(cells), rowsBefore_(rowsBefore), allRows_(allRows) {}
    std::uint32_t rowCount() const override { return cells_.rowCount(); }
    std::uint32_t columnCount() const override { return cells_.columnCount(); }
    std::string_view text(std::uint32_t row, std::uint32_t column) const override {
        if (automation::callStopRequested())
            return {};
        if (column == 0)
            reportRow(row);
        return cells_.text(row, column);
    }
    // Rows of pieces are written in a few nanoseconds each: their progress is told every
    // kRowsPerReport rows, which nobody sees in the percentage.
    std::optional<RowPieces> rowPieces(std::uint32_t row) const override {
        if (automation::callStopRequested())
            return std::nullopt;
        if (row % kRowsPerReport == 0)
            reportRow(row);
        return cells_.rowPieces(row);
    }
    std::uint32_t pieceWidth(std::uint32_t piece) const override {
        return cells_.pieceWidth(piece);
    }
    std::optional<workbook::TypedCell> typedCell(std::uint32_t row,
                                                 std::uint32_t column) const override {
        return cells_.typedCell(row, column);
    }
    workbook::ShownConventions shownConventions() const override {
        return cells_.shownConventions();
    }

private:
    static constexpr std::uint32_t kRowsPerReport = 1024;

    void reportRow(std::uint32_t row) const {
        // Several sheets are workbook sheets, whose rows together stay far below 2^32.
        automation::reportProgress(
            {static_cast<std::uint32_t>(rowsBefore_ + row), static_cast<std::uint32_t>(allRows_)});
    }

    const workbook::CellTextSource& cells_;
    std::uint64_t rowsBefore_;
    std::uint64_t allRows_;
};

// A reader's bytes as the call's progress, scaled into its 32-bit fields. The program may ask to
// give the read up at every step.
void reportReadOrStop(std::uint64_t consumed, std::uint64_t total) {
    if (automation::callStopRequested())
        throw automation::OperationCancelled();
    while (total > UINT32_MAX) {
        consumed >>= 1;
        total >>= 1;
    }
    automation::reportProgress(
        {static_cast<std::uint32_t>(consumed), static_cast<std::uint32_t>(total)});
}

// Runs a reader, its failures turned into the server's refusals naming the file, the bytes it
// reads reported as the call's progress.
template <typename Read> auto readingAsRefusal(const std::string& fileName, Read read) {
    try {
        const ThrowingAllocation throwing;
        const workbook::ReadProgressScope reporting(reportReadOrStop);
        return read();
    } catch (const workbook::WorkbookError& e) {
        throwRefusal(e.what());
    } catch (const std::bad_alloc&) {
        throwRefusal("Die Datei \"" + fileName +
                     "\" kann nicht geöffnet werden: Der Arbeitsspeicher reicht nicht aus");
    }
}

using Writer = std::function<void(const fs::path&)>;

Writer writerFor(std::span<const workbook::SheetOutput> sheets, const std::string& fileName) {
    switch (workbook::saveFormatFor(fileName)) {
    case workbook::SaveFormat::Csv:
        // saveWorkbookFile has refused more than one sheet.
        return [&cells = sheets.front().cells](const fs::path& file) {
            formats::csv::writeCsv(cells, file);
        };
    case workbook::SaveFormat::Xlsx:
        return [sheets](const fs::path& file) { formats::xlsx::writeXlsx(sheets, file); };
    case workbook::SaveFormat::Ods:
        return [sheets](const fs::path& file) { formats::ods::writeOds(sheets, file); };
    case workbook::SaveFormat::Xls:
        break;
    }
    return [sheets](const fs::path& file) { formats::xls::writeXls(sheets, file); };
}

} // namespace

std::unique_ptr<workbook::WorkbookFile> openWorkbookFile(const std::string& fileName) {
    return readingAsRefusal(fileName, [&]() -> std::unique_ptr<workbook::WorkbookFile> {
        InputFile input(fileName);
        std::optional<formats::package::ZipPackage> package;
        const workbook::InputFormat format = detectInputFormat(input, package);
        return openAsFormat(format, input, std::move(package));
    });
}

workbook::Sheet readWorksheet(workbook::WorkbookFile& file, std::size_t index,
                              const std::string& fileName) {
    return readingAsRefusal(fileName, [&] { return file.readSheet(index); });
}

void saveWorkbookFile(const workbook::CellTextSource& cells, const std::string& sheetName,
                      const std::string& fileName, FileSystemCalls& calls) {
    const workbook::SheetOutput only{sheetName, cells, 0, std::nullopt};
    saveWorkbookFile(std::span(&only, 1), fileName, calls);
}

void saveWorkbookFile(std::span<const workbook::SheetOutput> sheets, const std::string& fileName,
                      FileSystemCalls& calls) {
    const std::string targetName = fs::path(fileName).filename().string();
    try {
        workbook::checkSheetCountFits(workbook::saveFormatFor(fileName), targetName, sheets.size());
    } catch (const workbook::WorkbookError& e) {
        throwRefusal(e.what());
    }
    std::uint64_t allRows = 0;
    for (const workbook::SheetOutput& sheet : sheets)
        allRows += sheet.cells.rowCount();
    // Reserved up front: the sheets handed to the writer refer to these cells.
    std::vector<StoppableCells> stoppable;
    stoppable.reserve(sheets.size());
    std::vector<workbook::SheetOutput> stoppableSheets;
    std::uint64_t rowsBefore = 0;
    for (const workbook::SheetOutput& sheet : sheets) {
        stoppable.emplace_back(sheet.cells, rowsBefore, allRows);
        stoppableSheets.push_back(
            {sheet.name, stoppable.back(), sheet.frozenRows, sheet.autoFilter});
        rowsBefore += sheet.cells.rowCount();
    }
    try {
        const ReplacementTarget target = AtomicFileReplacement::resolve(fileName);
        refuseUnsuitableTarget(fileName, target);
        AtomicFileReplacement replacement(target, calls);
        const std::string temporary = replacement.temporaryPath().string();
        try {
            writerFor(stoppableSheets, fileName)(replacement.temporaryPath());
        } catch (const workbook::WorkbookError& e) {
            throwRefusal(withTargetName(withTargetName(e.what(), temporary, fileName),
                                        replacement.temporaryPath().filename().string(),
                                        targetName));
        } catch (const std::bad_alloc&) {
            throwRefusal(
                "Die Datei \"" + fileName +
                "\" konnte nicht gespeichert werden: Der Arbeitsspeicher reicht nicht aus");
        }
        replacement.commit([] {
            if (automation::holdStopUntilReply())
                throw automation::OperationCancelled();
        });
    } catch (const TargetChanged&) {
        failSave(fileName, "Ein anderes Programm hat die Datei während des Speicherns ersetzt, "
                           "verschoben oder gelöscht. Was jetzt unter dem Namen steht, bleibt "
                           "unverändert.");
    } catch (const std::system_error& e) {
        failSave(fileName, e.code().value());
    }
}

} // namespace pairsheet::server
