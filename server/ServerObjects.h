#pragma once

#include "automation/Dispatch.h"
#include "automation/VariantText.h"
#include "server/CellAddress.h"
#include "server/DispatchSupport.h"
#include "server/FileSystemCalls.h"
#include "server/SheetModel.h"
#include "workbook/WorkbookFile.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pairsheet::server {

// An open workbook: its name (the file name without folder, or "Mappe1" for a new one), its
// worksheets, and which of them is active. A workbook opened from a file keeps the file open, and
// each of its worksheets holds only its name until a range or the window of the sheet is first
// asked for: only the sheets used cost time and memory.
struct WorkbookModel {
    std::string name;
    std::vector<std::shared_ptr<SheetModel>> sheets;
    std::size_t activeSheet = 0;
    std::unique_ptr<workbook::WorkbookFile> file;
    std::string fileName;                                            // as opened, for messages
    std::unordered_map<const SheetModel*, std::size_t> unreadSheets; // their places in file

    // Reads the sheet's cells from the file unless they are read already; the sheet keeps its
    // name. Throws AutomationError with the reader's message.
    void readCells(SheetModel& sheet);
};

// The state of one server instance. The application's ActiveCell, Cells and Range address the
// active sheet of the active workbook; Activate on a cell moves both there.
struct ApplicationModel {
    bool visible = false;
    bool displayAlerts = true;
    bool quit = false;
    int workbooksAdded = 0;
    std::vector<std::shared_ptr<WorkbookModel>> workbooks;
    std::shared_ptr<WorkbookModel> activeWorkbook;
    automation::LocaleSettings locale;
    std::uint64_t maxValueCells = 0; // the largest Range.Value delivered at once
    FileSystemCalls* fileSystem = &FileSystemCalls::system(); // the calls by which SaveAs replaces

    // Throws once Quit has ended the server.
    void checkRunning() const;
    std::shared_ptr<SheetModel> activeSheet() const; // throws without an open workbook
};

// An object of this server. Every call fails once Quit has ended the server; the objects answer
// their members in call(), with the arguments' trailing omitted ones dropped.
class ServerObject : public automation::DispatchObject {
public:
    explicit ServerObject(std::shared_ptr<ApplicationModel> app) : app_(std::move(app)) {}
    automation::Variant invoke(std::string_view member, automation::InvokeKind kind,
                               std::span<const automation::Variant> args) final;

protected:
    virtual automation::Variant call(std::string_view member, automation::InvokeKind kind,
                                     const CallArgs& args) = 0;

    std::shared_ptr<ApplicationModel> app_;
};

// An object that belongs to one open workbook.
class BookObject : public ServerObject {
public:
    BookObject(std::shared_ptr<ApplicationModel> app, std::shared_ptr<WorkbookModel> book)
        : ServerObject(std::move(app)), book_(std::move(book)) {}

protected:
    std::shared_ptr<WorkbookModel> book_;
};

class ApplicationObject : public ServerObject {
public:
    using ServerObject::ServerObject;

protected:
    automation::Variant call(std::string_view member, automation::InvokeKind kind,
                             const CallArgs& args) override;
};

class WorkbooksObject : public ServerObject {
public:
    using ServerObject::ServerObject;

protected:
    automation::Variant call(std::string_view member, automation::InvokeKind kind,
                             const CallArgs& args) override;
};

class WorkbookObject : public BookObject {
public:
    using BookObject::BookObject;

protected:
    automation::Variant call(std::string_view member, automation::InvokeKind kind,
                             const CallArgs& args) override;
};

class WorksheetsObject : public BookObject {
public:
    using BookObject::BookObject;

protected:
    automation::Variant call(std::string_view member, automation::InvokeKind kind,
                             const CallArgs& args) override;
};

class WorksheetObject : public BookObject {
public:
    WorksheetObject(std::shared_ptr<ApplicationModel> app, std::shared_ptr<WorkbookModel> book,
                    std::shared_ptr<SheetModel> sheet)
        : BookObject(std::move(app), std::move(book)), sheet_(std::move(sheet)) {}
    const std::shared_ptr<SheetModel>& sheet() const { return sheet_; }

protected:
    automation::Variant call(std::string_view member, automation::InvokeKind kind,
                             const CallArgs& args) override;

private:
    std::shared_ptr<SheetModel> sheet_;
};

// The window of a workbook, showing its active sheet: SplitRow and FreezePanes keep the rows above
// the split in view.
class WindowObject : public BookObject {
public:
    using BookObject::BookObject;

protected:
    automation::Variant call(std::string_view member, automation::InvokeKind kind,
                             const CallArgs& args) override;
};

// A rectangle of cells on one sheet: Cells (the whole sheet), a cell, or a Range.
class RangeObject : public BookObject {
public:
    // Reads the sheet's cells if they are not read yet.
    RangeObject(std::shared_ptr<ApplicationModel> app, std::shared_ptr<WorkbookModel> book,
                std::shared_ptr<SheetModel> sheet, CellArea area);
    const CellArea& area() const { return area_; }

protected:
    automation::Variant call(std::string_view member, automation::InvokeKind kind,
                             const CallArgs& args) override;

private:
    automation::Variant value() const;
    void setValue(const automation::Variant& value);

    std::shared_ptr<SheetModel> sheet_;
    CellArea area_;
};

} // namespace pairsheet::server
