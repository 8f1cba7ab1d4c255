/*
 * Carries out the calls a program makes on the spreadsheet server's objects, given as a member
 * name, a kind of call and arguments. ServerObject::invoke refuses calls after Quit and then
 * passes them to the object's own call, which compares the name with the members it knows. The
 * objects are thin handles made anew for each answer; the state lies in the shared application,
 * workbook and sheet models, so two handles on one sheet see the same cells. Opening a file
 * creates its sheets by name only. Their cells are read when a range, the window or SaveAs first
 * needs them.
 */
#include "server/ServerObjects.h"

#include "server/DispatchSupport.h"
#include "server/WorkbookFiles.h"
#include "workbook/MessageText.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

namespace pairsheet::server {

using automation::AutomationError;
using automation::InvokeKind;
using automation::Variant;

namespace {

// xlWBATWorksheet: a new workbook with one worksheet.
constexpr std::int32_t kNewWorksheetWorkbook = -4167;
// xlCellTypeLastCell.
constexpr std::int32_t kLastCell = 11;
// Range.Find: the places of its SearchOrder and SearchDirection arguments, and their values.
constexpr std::size_t kFindSearchOrder = 4;
// Argument positions count from 0, with What at 0, so the direction is the sixth argument of Find.
constexpr std::size_t kFindSearchDirection = 5;
constexpr std::int32_t kByRows = 1;
constexpr std::int32_t kByColumns = 2;
constexpr std::int32_t kNext = 1;
constexpr std::int32_t kPrevious = 2;

// A new object of this server as a value a call returns.
template <typename T, typename... Args> Variant make(Args&&... args) {
    return std::shared_ptr<automation::DispatchObject>(
        std::make_shared<T>(std::forward<Args>(args)...));
}

// Member names go through the same comparison as workbook and sheet names, so a program may write
// them in another case.
bool is(std::string_view member, std::string_view name) {
    return sameName(member, name);
}

// Whatever is not a property put counts as a read, so a member such as Add or Quit is answered
// alike whether the program calls it or reads it.
bool isGet(InvokeKind kind) {
    return kind != InvokeKind::PropertyPut;
}

[[noreturn]] void outOfRange() {
    throw AutomationError(automation::kBadIndex, "Index außerhalb des gültigen Bereichs");
}

// Constructing the range reads the sheet's cells if they are still unread, so asking for any range
// can trigger file reading and throw what that throws.
std::shared_ptr<RangeObject> rangeObject(const std::shared_ptr<ApplicationModel>& app,
                                         const std::shared_ptr<WorkbookModel>& book,
                                         const std::shared_ptr<SheetModel>& sheet, CellArea area) {
    return std::make_shared<RangeObject>(app, book, sheet, area);
}

Variant rangeOn(const std::shared_ptr<ApplicationModel>& app,
                const std::shared_ptr<WorkbookModel>& book,
                const std::shared_ptr<SheetModel>& sheet, CellArea area) {
    return make<RangeObject>(app, book, sheet, area);
}

// Rows and columns count from 1 and both corners belong to the area.
CellArea wholeSheet() {
    return {1, 1, kSheetRows, kSheetColumns};
}

// A collection object, or with one argument its Item of that index or name.
Variant collectionOrItem(const std::shared_ptr<automation::DispatchObject>& collection,
                         const CallArgs& args) {
    // Goes through invoke so that Workbooks(1) and Workbooks.Item(1) follow the same lookup and
    // give the same errors.
    if (args.size() == 1)
        return collection->invoke("Item", InvokeKind::PropertyGet, args.all());
    return collection;
}

// Cells of a sheet: the whole sheet, or with arguments its Item, one cell.
Variant cellsOf(const std::shared_ptr<ApplicationModel>& app,
                const std::shared_ptr<WorkbookModel>& book,
                const std::shared_ptr<SheetModel>& sheet, const CallArgs& args) {
    auto cells = rangeObject(app, book, sheet, wholeSheet());
    if (args.size() == 0)
        return std::shared_ptr<automation::DispatchObject>(cells);
    // The range starts at row 1 and column 1, so Item's relative positions are the sheet's own
    // here: Cells(3, 2) is B3.
    return cells->invoke("Item", InvokeKind::PropertyGet, args.all());
}

// Makes the sheet the active sheet of its workbook and the workbook the active one.
void activate(ApplicationModel& app, const std::shared_ptr<WorkbookModel>& book,
              const std::shared_ptr<SheetModel>& sheet) {
    const auto at = std::find(book->sheets.begin(), book->sheets.end(), sheet);
    // A sheet that is not in this workbook leaves the active sheet as it was; the workbook becomes
    // the active one either way.
    if (at != book->sheets.end())
        book->activeSheet = static_cast<std::size_t>(at - book->sheets.begin());
    app.activeWorkbook = book;
}

// One corner argument of Range: an A1 name or area, or a cell object. Objects of this server
// carry their area; any other object is asked for its Row and Column.
CellArea areaOf(const Variant& arg) {
    if (const auto* name = arg.get<std::string>()) {
        if (auto area = parseCellArea(*name))
            return *area;
        throwRefusal("Der Bezug \"" + *name + "\" ist ungültig");
    }
    if (arg.type() == automation::VariantType::Object) {
        const auto& object = arg.toObject();
        // A range of this server gives its full area, so a block used as a corner counts with all
        // its cells. An object of another kind can only stand for the one cell at its Row and
        // Column.
        if (const auto* range = dynamic_cast<const RangeObject*>(object.get()))
            return range->area();
        const auto row = static_cast<std::uint32_t>(
            object->invoke("Row", InvokeKind::PropertyGet, {}).toInt32());
        const auto column = static_cast<std::uint32_t>(
            object->invoke("Column", InvokeKind::PropertyGet, {}).toInt32());
        // A negative number has become a huge unsigned one by the cast, -1 for instance
        // 4294967295, so the upper bounds refuse it too.
        if (row < 1 || row > kSheetRows || column < 1 || column > kSheetColumns)
            throwRefusal("Ungültiger Zellbezug");
        return {row, column, row, column};
    }
    throw AutomationError(automation::kTypeMismatch, "Typen unverträglich");
}

Variant rangeFromArgs(const std::shared_ptr<ApplicationModel>& app,
                      const std::shared_ptr<WorkbookModel>& book,
                      const std::shared_ptr<SheetModel>& sheet, const CallArgs& args) {
    args.expect(1, 2);
    CellArea area = areaOf(args[0]);
    if (args.size() == 2)
        area = area.united(areaOf(args[1]));
    return rangeOn(app, book, sheet, area);
}

// The Item of a collection (workbooks, worksheets): by name, compared as the server compares
// names (a name written exactly so wins over one that differs in case), or by position from 1.
template <typename T, typename NameOf>
std::shared_ptr<T> itemByIndexOrName(const std::vector<std::shared_ptr<T>>& items,
                                     const Variant& index, NameOf nameOf) {
    // Two passes over the items, the exact one first. With sheets "DATEN" and "Daten", asking for
    // "Daten" gives the second; a single pass ignoring case would stop at the first.
    if (const auto* name = index.get<std::string>()) {
        for (const auto& item : items)
            if (nameOf(*item) == *name)
                return item;
        for (const auto& item : items)
            if (sameName(nameOf(*item), *name))
                return item;
        outOfRange();
    }
    const std::int32_t position = index.toInt32();
    // Zero and negative positions are refused before the cast to an unsigned type, which would
    // turn them into large numbers.
    if (position < 1 || static_cast<std::size_t>(position) > items.size())
        outOfRange();
    return items[static_cast<std::size_t>(position) - 1];
}

// The position from 0 of a worksheet given as an argument: an object of this workbook.
std::size_t positionOf(const WorkbookModel& book, const Variant& arg) {
    // Compares the sheet models, not the handles, since each call returns a new WorksheetObject
    // for the same sheet. A sheet of another workbook, or an argument that is no worksheet, ends
    // as an index out of range.
    if (arg.type() == automation::VariantType::Object)
        if (const auto* given = dynamic_cast<const WorksheetObject*>(arg.toObject().get()))
            for (std::size_t i = 0; i < book.sheets.size(); ++i)
                if (given->sheet() == book.sheets[i])
                    return i;
    outOfRange();
}

// "Tabelle" and the smallest number no sheet of the workbook is named with yet.
std::string freeSheetName(const WorkbookModel& book) {
    // Takes the first gap: with "Tabelle1" and "Tabelle3" present the result is "Tabelle2". The
    // comparison is sameName, so a sheet called "TABELLE2" would also occupy that number. The loop
    // ends because a workbook has finitely many sheets.
    for (std::size_t n = 1;; ++n) {
        const std::string name = "Tabelle" + std::to_string(n);
        if (std::none_of(book.sheets.begin(), book.sheets.end(),
                         [&](const auto& sheet) { return sameName(sheet->name(), name); }))
            return name;
    }
}

// An empty result tells the writer that the sheet has no filter buttons.
std::optional<workbook::CellBlock> filterBlockOf(const SheetModel& sheet) {
    if (!sheet.autoFilter)
        return std::nullopt;
    const CellArea& area = *sheet.autoFilter;
    return workbook::CellBlock{area.firstRow, area.firstColumn, area.lastRow, area.lastColumn};
}

} // namespace

void WorkbookModel::readCells(SheetModel& sheet) {
    const auto unread = unreadSheets.find(&sheet);
    // Not finding the sheet is the normal case: its cells have been read already, or it was added
    // by the program and has no counterpart in the file.
    if (unread == unreadSheets.end())
        return;
    // The stored index is the sheet's position in the file, which stays right when sheets are
    // inserted into the workbook later. The entry is erased only after reading has succeeded, so a
    // read that throws leaves the sheet marked as unread and the next use tries again.
    sheet.takeCells(readWorksheet(*file, unread->second, fileName));
    unreadSheets.erase(unread);
}

void ApplicationModel::checkRunning() const {
    // The flag lies in the shared model, so handles the program still holds after Quit are refused
    // as well.
    if (quit)
        throw AutomationError(automation::kServerDied, "Der Tabellenserver wurde beendet");
}

std::shared_ptr<SheetModel> ApplicationModel::activeSheet() const {
    // ActiveSheet, ActiveCell, Cells and Range of the application come through here, so without a
    // workbook they are refused before the null pointer is used.
    if (!activeWorkbook)
        throwRefusal("Es ist keine Arbeitsmappe geöffnet");
    return activeWorkbook->sheets[activeWorkbook->activeSheet];
}

Variant ServerObject::invoke(std::string_view member, InvokeKind kind,
                             std::span<const Variant> args) {
    // Objects call each other through invoke too, as collectionOrItem does, so the check also
    // covers those inner calls.
    app_->checkRunning();
    return call(member, kind, CallArgs(member, args));
}

Variant ApplicationObject::call(std::string_view member, InvokeKind kind, const CallArgs& args) {
    if (is(member, "Visible") || is(member, "DisplayAlerts")) {
        // Binding the chosen flag once lets the put and the get below serve both members.
        bool& flag = is(member, "Visible") ? app_->visible : app_->displayAlerts;
        if (kind == InvokeKind::PropertyPut) {
            args.expect(1, 1);
            flag = args[0].toBoolean();
            return {};
        }
        args.expect(0, 0);
        return flag;
    }
    // The two flags above are the application's only writable members; a put to anything else is
    // answered as an unknown member.
    if (!isGet(kind))
        throwUnknownMember(member);
    if (is(member, "Workbooks")) {
        args.expect(0, 1);
        return collectionOrItem(std::make_shared<WorkbooksObject>(app_), args);
    }
    if (is(member, "ActiveWorkbook")) {
        args.expect(0, 0);
        // Without a workbook the answer is an empty value, which a program can test for, whereas
        // ActiveSheet and ActiveCell refuse.
        if (!app_->activeWorkbook)
            return {};
        return make<WorkbookObject>(app_, app_->activeWorkbook);
    }
    if (is(member, "ActiveSheet")) {
        args.expect(0, 0);
        auto sheet = app_->activeSheet();
        return make<WorksheetObject>(app_, app_->activeWorkbook, sheet);
    }
    if (is(member, "ActiveWindow")) {
        args.expect(0, 0);
        if (!app_->activeWorkbook)
            return {};
        return make<WindowObject>(app_, app_->activeWorkbook);
    }
    if (is(member, "ActiveCell")) {
        args.expect(0, 0);
        auto sheet = app_->activeSheet();
        const CellArea cell{sheet->activeRow, sheet->activeColumn, sheet->activeRow,
                            sheet->activeColumn};
        return rangeOn(app_, app_->activeWorkbook, sheet, cell);
    }
    if (is(member, "Cells"))
        return cellsOf(app_, app_->activeWorkbook, app_->activeSheet(), args);
    if (is(member, "Range"))
        return rangeFromArgs(app_, app_->activeWorkbook, app_->activeSheet(), args);
    if (is(member, "Quit")) {
        args.expect(0, 0);
        // Workbooks are dropped without being saved. Models that the program's handles still share
        // live on until those are released, but every further call through them fails in
        // checkRunning, a second Quit included.
        app_->quit = true;
        app_->activeWorkbook.reset();
        app_->workbooks.clear();
        return {};
    }
    throwUnknownMember(member);
}

Variant WorkbooksObject::call(std::string_view member, InvokeKind kind, const CallArgs& args) {
    if (!isGet(kind))
        throwUnknownMember(member);
    if (is(member, "Count")) {
        args.expect(0, 0);
        return static_cast<std::int32_t>(app_->workbooks.size());
    }
    if (is(member, "Item")) {
        args.expect(1, 1);
        return make<WorkbookObject>(
            app_, itemByIndexOrName(app_->workbooks, args[0],
                                    [](const WorkbookModel& book) { return book.name; }));
    }
    if (is(member, "Add")) {
        args.expect(0, 1);
        // The argument may be left out; if it is given, the one accepted value is the template for
        // a single worksheet.
        if (args.size() == 1 && args.integer(0) != kNewWorksheetWorkbook)
            throwRefusal("Neue Arbeitsmappen gibt es nur mit einem Tabellenblatt (-4167)");
        workbook::Sheet sheet;
        sheet.name = "Tabelle1";
        auto book = std::make_shared<WorkbookModel>();
        // The counter counts additions, not open workbooks, so a second Add gives "Mappe2" even
        // after the first workbook was saved under another name. A workbook made here has no file,
        // and readCells returns at once because none of its sheets is listed as unread.
        book->name = "Mappe" + std::to_string(++app_->workbooksAdded);
        book->sheets.push_back(std::make_shared<SheetModel>(std::move(sheet), app_->locale));
        app_->workbooks.push_back(book);
        app_->activeWorkbook = book;
        return make<WorkbookObject>(app_, book);
    }
    if (is(member, "Open")) {
        args.expect(1, 1);
        const std::string& fileName = args[0].toStringValue();
        const std::string name = std::filesystem::path(fileName).filename().string();
        for (const auto& open : app_->workbooks)
            if (sameName(open->name, name))
                throwRefusal("Eine Arbeitsmappe namens '" + name + "' ist bereits geöffnet");
        auto book = std::make_shared<WorkbookModel>();
        book->name = name;
        // May throw. The workbook joins the application's list only at the end, so a failed Open
        // leaves the list and the active workbook unchanged.
        book->file = openWorkbookFile(fileName);
        book->fileName = fileName;
        const std::vector<std::string>& names = book->file->sheetNames();
        for (std::size_t index = 0; index < names.size(); ++index) {
            workbook::Sheet sheet;
            sheet.name = names[index];
            book->sheets.push_back(std::make_shared<SheetModel>(std::move(sheet), app_->locale));
            // The key is the address of the model, which stays the same when the vector of shared
            // pointers grows or a sheet is inserted before it. The value is the position in the
            // file from 0, so the third sheet gets 2.
            book->unreadSheets.emplace(book->sheets.back().get(), index);
        }
        book->activeSheet = book->file->activeSheet();
        app_->workbooks.push_back(book);
        app_->activeWorkbook = book;
        return make<WorkbookObject>(app_, book);
    }
    throwUnknownMember(member);
}

Variant WorkbookObject::call(std::string_view member, InvokeKind kind, const CallArgs& args) {
    if (!isGet(kind))
        throwUnknownMember(member);
    if (is(member, "Name")) {
        args.expect(0, 0);
        return book_->name;
    }
    if (is(member, "WorkSheets") || is(member, "Sheets")) {
        args.expect(0, 1);
        return collectionOrItem(std::make_shared<WorksheetsObject>(app_, book_), args);
    }
    if (is(member, "ActiveSheet")) {
        args.expect(0, 0);
        return make<WorksheetObject>(app_, book_, book_->sheets[book_->activeSheet]);
    }
    if (is(member, "Activate")) {
        args.expect(0, 0);
        // Only the workbook changes; the sheet that was active in it stays so.
        app_->activeWorkbook = book_;
        return {};
    }
    if (is(member, "SaveAs")) {
        args.expect(1, 1);
        const std::string& fileName = args[0].toStringValue();
        std::vector<SheetModel::Texts> texts;
        // Reserved for all sheets, so that a later emplace_back cannot move a Texts element that
        // was already handed to a SheetOutput.
        texts.reserve(book_->sheets.size());
        std::vector<workbook::SheetOutput> sheets;
        for (const auto& sheet : book_->sheets) {
            // Sheets the program never touched still have their cells in the opened file; without
            // this they would be written without them.
            book_->readCells(*sheet);
            texts.emplace_back(*sheet, app_->locale);
            // The split row counts only while the panes are frozen: SplitRow 1 with FreezePanes on
            // passes 1, with FreezePanes off it passes 0.
            sheets.push_back({sheet->name(), texts.back(), sheet->panesFrozen ? sheet->splitRow : 0,
                              filterBlockOf(*sheet)});
        }
        saveWorkbookFile(sheets, fileName, *app_->fileSystem);
        // The workbook takes the new name only after saving has succeeded; if saving throws, it
        // keeps the old one.
        book_->name = std::filesystem::path(fileName).filename().string();
        return {};
    }
    throwUnknownMember(member);
}

Variant WorksheetsObject::call(std::string_view member, InvokeKind kind, const CallArgs& args) {
    if (!isGet(kind))
        throwUnknownMember(member);
    if (is(member, "Count")) {
        args.expect(0, 0);
        return static_cast<std::int32_t>(book_->sheets.size());
    }
    if (is(member, "Add")) {
        // Add(Before, After): one new worksheet, before the active sheet unless a sheet of this
        // workbook is named as Before or After; it becomes the active sheet.
        args.expect(0, 2);
        // With sheets A, B, C and B active, at is 1, and the new sheet comes between A and B.
        // Naming C as After gives 2 + 1 = 3, the end of the list. If both arguments are given,
        // After decides.
        std::size_t at = book_->activeSheet;
        if (args.size() == 2 && !args[1].isMissing())
            at = positionOf(*book_, args[1]) + 1;
        else if (args.size() >= 1 && !args[0].isMissing())
            at = positionOf(*book_, args[0]);
        workbook::Sheet sheet;
        // The name is chosen before the insertion, while the list holds only the sheets it must
        // differ from.
        sheet.name = freeSheetName(*book_);
        book_->sheets.insert(book_->sheets.begin() + static_cast<std::ptrdiff_t>(at),
                             std::make_shared<SheetModel>(std::move(sheet), app_->locale));
        // The insertion moved the sheets from this position on back by one, so the index has to be
        // set anew; it now points at the new sheet.
        book_->activeSheet = at;
        app_->activeWorkbook = book_;
        return make<WorksheetObject>(app_, book_, book_->sheets[at]);
    }
    if (is(member, "Item")) {
        args.expect(1, 1);
        return make<WorksheetObject>(
            app_, book_, itemByIndexOrName(book_->sheets, args[0], [](const SheetModel& sheet) {
                return sheet.name();
            }));
    }
    throwUnknownMember(member);
}

Variant WorksheetObject::call(std::string_view member, InvokeKind kind, const CallArgs& args) {
    // Handled before the check for puts, because Name is the only member of a worksheet that can
    // be written.
    if (is(member, "Name")) {
        if (kind == InvokeKind::PropertyPut) {
            args.expect(1, 1);
            const std::string& name = args[0].toStringValue();
            checkSheetName(name);
            for (const auto& other : book_->sheets)
                if (other != sheet_ && sameName(other->name(), name))
                    throwRefusal("Der Blattname \"" + name +
                                 "\" wird in dieser Arbeitsmappe schon verwendet");
            sheet_->setName(name);
            return {};
        }
        args.expect(0, 0);
        return sheet_->name();
    }
    if (!isGet(kind))
        throwUnknownMember(member);
    if (is(member, "Index")) {
        args.expect(0, 0);
        // Searched at each call rather than stored, since adding a sheet shifts the positions
        // behind it. The result counts from 1.
        const auto at = std::find(book_->sheets.begin(), book_->sheets.end(), sheet_);
        return static_cast<std::int32_t>(at - book_->sheets.begin() + 1);
    }
    if (is(member, "Cells"))
        return cellsOf(app_, book_, sheet_, args);
    if (is(member, "Range"))
        return rangeFromArgs(app_, book_, sheet_, args);
    if (is(member, "Activate")) {
        args.expect(0, 0);
        activate(*app_, book_, sheet_);
        return {};
    }
    throwUnknownMember(member);
}

Variant WindowObject::call(std::string_view member, InvokeKind kind, const CallArgs& args) {
    // The window always means the workbook's active sheet at the time of the call, so a program
    // has to activate a sheet before it sets the split or the freezing for it.
    SheetModel& sheet = *book_->sheets[book_->activeSheet];
    // Read before the members are handled, so the first reading of the file's sheet cannot come
    // after a value set here.
    book_->readCells(sheet);
    if (is(member, "SplitRow")) {
        if (kind == InvokeKind::PropertyPut) {
            args.expect(1, 1);
            const std::int32_t row = args.integer(0);
            // The negative test has to come first, since the cast would turn such a number into a
            // large one. Values from 0 to kSheetRows - 1 pass, which leaves at least one row below
            // the split.
            if (row < 0 || static_cast<std::uint32_t>(row) >= kSheetRows)
                throwRefusal("Ungültige Zeile für die Teilung: " + std::to_string(row));
            sheet.splitRow = static_cast<std::uint32_t>(row);
            return {};
        }
        args.expect(0, 0);
        return static_cast<std::int32_t>(sheet.splitRow);
    }
    if (is(member, "FreezePanes")) {
        if (kind == InvokeKind::PropertyPut) {
            args.expect(1, 1);
            // Switching the freezing off keeps the split row, so switching it on again brings back
            // the same split. The two properties may be set in either order.
            sheet.panesFrozen = args[0].toBoolean();
            return {};
        }
        args.expect(0, 0);
        return sheet.panesFrozen;
    }
    throwUnknownMember(member);
}

RangeObject::RangeObject(std::shared_ptr<ApplicationModel> app, std::shared_ptr<WorkbookModel> book,
                         std::shared_ptr<SheetModel> sheet, CellArea area)
    : BookObject(std::move(app), std::move(book)), sheet_(std::move(sheet)), area_(area) {
    // Reading here means that the other methods of a range can rely on loaded cells. It uses the
    // members because the constructor's parameters have been moved from by now.
    book_->readCells(*sheet_);
}

Variant RangeObject::call(std::string_view member, InvokeKind kind, const CallArgs& args) {
    // Value comes before the check for puts, as the only member of a range that can be written.
    if (is(member, "Value")) {
        if (kind == InvokeKind::PropertyPut) {
            args.expect(1, 1);
            setValue(args[0]);
            return {};
        }
        args.expect(0, 0);
        return value();
    }
    if (!isGet(kind))
        throwUnknownMember(member);
    if (is(member, "Row")) {
        args.expect(0, 0);
        return static_cast<std::int32_t>(area_.firstRow);
    }
    if (is(member, "Column")) {
        args.expect(0, 0);
        return static_cast<std::int32_t>(area_.firstColumn);
    }
    if (is(member, "Count")) {
        args.expect(0, 0);
        // Returned as a double because a 32-bit integer can be too small: 1,000,000 rows by 5,000
        // columns are 5,000,000,000 cells. The product is taken in 64 bits for the same reason.
        return static_cast<double>(std::uint64_t{area_.rows()} * area_.columns());
    }
    if (is(member, "Item")) {
        args.expect(1, 2);
        std::int64_t row = 0;
        std::int64_t column = 0;
        if (args.size() == 2) {
            row = args.integer(0);
            column = args.integer(1);
        } else {
            const std::int64_t index = args.integer(0);
            // Refused before the division, because division and remainder of a negative number
            // would not give a usable position.
            if (index < 1)
                throwRefusal("Ungültiger Zellbezug");
            // A single index counts along the rows of the area. In B2:D4, three columns wide,
            // index 5 gives row 4 / 3 + 1 = 2 and column 4 % 3 + 1 = 2, which the offsets below
            // turn into row 3 and column 3, the cell C3.
            row = (index - 1) / area_.columns() + 1;
            column = (index - 1) % area_.columns() + 1;
        }
        row += area_.firstRow - 1;
        column += area_.firstColumn - 1;
        // Only the sheet's borders limit the result, not the area: Item(0, 1) of B2 is B1, and
        // positions beyond the last row of the area work likewise. The sums are 64-bit, so large
        // arguments cannot overflow before this test.
        if (row < 1 || row > kSheetRows || column < 1 || column > kSheetColumns)
            throwRefusal("Ungültiger Zellbezug");
        const auto r = static_cast<std::uint32_t>(row);
        const auto c = static_cast<std::uint32_t>(column);
        return rangeOn(app_, book_, sheet_, {r, c, r, c});
    }
    if (is(member, "AutoFilter")) {
        // Without arguments it switches the filter buttons on for this block, or off when the
        // sheet has them already.
        args.expect(0, 0);
        // One block per sheet can have the buttons. If there is one, the call removes it whichever
        // block it was set on, and the area of this range is not looked at.
        if (sheet_->autoFilter)
            sheet_->autoFilter.reset();
        else
            sheet_->autoFilter = area_;
        return true;
    }
    if (is(member, "SpecialCells")) {
        args.expect(1, 2);
        // Only the type of the last cell is supported; a second argument is refused even with that
        // type.
        if (args.size() != 1 || args.integer(0) != kLastCell)
            throwRefusal("Keine Zellen gefunden");
        // Row and column are found separately, so with last row 5 and last column 3 the answer is
        // C5, whether or not that cell holds anything. An extent of 0 is raised to 1, which makes
        // the answer A1.
        const std::uint32_t row = std::max<std::uint32_t>(sheet_->lastRow(), 1);
        const std::uint32_t column = std::max<std::uint32_t>(sheet_->lastColumn(), 1);
        return rangeOn(app_, book_, sheet_, {row, column, row, column});
    }
    if (is(member, "Find")) {
        // Only the search for the last cell holding anything: What "*", searched backwards
        // (xlPrevious) by rows or by columns, over the whole sheet.
        args.expect(1, 9);
        // An argument counts as absent when the list ends before it or when it was passed as
        // missing, as happens when a program skips a place between others.
        const auto argument = [&](std::size_t i, std::int32_t absent) {
            return i < args.size() && !args[i].isMissing() ? args.integer(i) : absent;
        };
        const auto* what = args[0].get<std::string>();
        const std::int32_t order = argument(kFindSearchOrder, kByRows);
        // An absent order means by rows, but an absent direction means forwards and is refused, so
        // the program has to state the backward search. A What that is no string gives a null
        // pointer, tested before it is read.
        if (what == nullptr || *what != "*" || (order != kByRows && order != kByColumns) ||
            argument(kFindSearchDirection, kNext) != kPrevious)
            throwRefusal("Diese Suche wird nicht unterstützt");
        const auto found = sheet_->lastValueCell(order == kByRows);
        // A sheet without any value gives an empty answer instead of an error, so the program can
        // test for it.
        if (!found)
            return {};
        return rangeOn(app_, book_, sheet_, {found->row, found->column, found->row, found->column});
    }
    if (is(member, "Activate")) {
        args.expect(0, 0);
        // Of a larger block only the upper left cell becomes the active one; the sheet and its
        // workbook become active with it.
        sheet_->activeRow = area_.firstRow;
        sheet_->activeColumn = area_.firstColumn;
        activate(*app_, book_, sheet_);
        return {};
    }
    throwUnknownMember(member);
}

Variant RangeObject::value() const {
    // One cell gives its bare value; a larger area gives the values of the block, so a program has
    // to expect both shapes.
    if (area_.rows() == 1 && area_.columns() == 1)
        return sheet_->value(area_.firstRow, area_.firstColumn);
    const std::uint64_t cells = std::uint64_t{area_.rows()} * area_.columns();
    // Tested before the block is built, so an oversized request ends in a message and not in
    // exhausted memory. An area of exactly the limit still passes: with a limit of 1,000,000
    // cells, 1,000 by 1,000 is read and 1,001 by 1,000 is refused.
    if (cells > app_->maxValueCells)
        throwRefusal(
            "Die Datei \"" + book_->name + "\" ist zu groß, um ihre Werte auf einmal zu lesen: " +
            workbook::groupedNumber(area_.rows()) + " Zeilen mal " +
            workbook::groupedNumber(area_.columns()) + " Spalten sind " +
            workbook::groupedNumber(cells) + " Zellen, auf diesem Rechner sind es höchstens " +
            workbook::groupedNumber(app_->maxValueCells) +
            " (ein Viertel des Arbeitsspeichers). Teilen Sie die Tabelle auf mehrere Dateien auf.");
    return sheet_->values(area_);
}

void RangeObject::setValue(const Variant& value) {
    // A sheet takes any extent memory allows; a cell far down the sheet can ask for more.
    try {
        // An array is written as a block of values over the area; any other value goes to
        // writeValue together with the whole area.
        if (value.type() == automation::VariantType::Array)
            sheet_->writeBlock(area_, value.toArray());
        else
            sheet_->writeValue(area_, value);
    } catch (const std::bad_alloc&) {
        // The message names the area as a program writes it: "B2" for one cell, "B2:D4" for a
        // block. The failed allocation thus reaches the program as a refusal like the others here;
        // other exceptions pass through unchanged.
        std::string name = workbook::cellName(area_.firstRow, area_.firstColumn);
        if (area_.rows() > 1 || area_.columns() > 1)
            name += ":" + workbook::cellName(area_.lastRow, area_.lastColumn);
        throwRefusal("Der Arbeitsspeicher reicht nicht aus, um den Bereich " + name +
                     " zu beschreiben");
    }
}

} // namespace pairsheet::server
