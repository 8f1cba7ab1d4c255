#include "XlsxReader.h"

#include "CellError.h"
#include "DateSerial.h"
#include "MessageText.h"
#include "NumberFormatKind.h"
#include "NumberText.h"
#include "Utf8.h"
#include "WorkbookError.h"
#include "WorkbookFile.h"
#include "XlsxRelationships.h"
#include "XlsxText.h"
#include "XmlStreamParser.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace pairsheet::format_xlsx {

using format_package::XmlAttributes;
using format_package::XmlName;
using format_package::XmlNamespace;
using format_package::XmlStreamHandler;
using format_package::XmlStreamParser;
using format_package::ZipLimits;
using format_package::ZipPackage;
using workbook::CellErrorCode;
using workbook::cellName;
using workbook::CellValue;
using workbook::NumberFormatKind;
using workbook::Sheet;
using workbook::Workbook;
using workbook::WorkbookError;

namespace {

bool isMain(const XmlName& name) {
    return name.ns == XmlNamespace::SpreadsheetMain;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A decimal count, saturating at 2^32 so that huge values still compare as too large.
std::optional<std::uint64_t> parseCount(std::string_view text) {
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                        std::uint64_t{1} << 32);
    }
    return value;
}

bool isTrue(std::string_view text) {
    return text == "1" || text == "true";
}

// The newer error codes (#SPILL!, #CALC!, ...) have no number of their own and show as #N/A.
CellErrorCode errorCode(std::string_view text) {
    return workbook::errorCodeNamed(trimmed(text)).value_or(CellErrorCode::NA);
}

// What the whole workbook shares while its sheets are read.
struct BookContext {
    std::string fileName;
    workbook::DateSystem dateSystem = workbook::DateSystem::Days1900;
    std::vector<NumberFormatKind> styleKinds;
    std::vector<std::string> sharedStrings;
    std::vector<bool> sharedStringTooLong;

    [[noreturn]] void damaged(const std::string& detail) const {
        throw WorkbookError("Die Datei \"" + fileName + "\" ist beschädigt: " + detail + ".");
    }
};

void parsePart(ZipPackage& package, const std::string& part, XmlStreamHandler& handler) {
    XmlStreamParser parser(handler, package.displayName(), part);
    package.readChunks(part, [&](std::string_view chunk) { parser.feed(chunk); });
    parser.finish();
}

class ContentTypesHandler : public XmlStreamHandler {
public:
    std::string workbookPart;

    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local != "Override" || !workbookPart.empty())
            return;
        const std::string_view* part = attributes.find("PartName");
        const std::string_view* type = attributes.find("ContentType");
        if (part && type && type->ends_with(".main+xml") &&
            (type->find("spreadsheetml") != std::string_view::npos ||
             type->find("ms-excel") != std::string_view::npos))
            workbookPart = XlsxRelationships::resolve("", *part);
    }
    void endElement(const XmlName&) override {}
    void characters(std::string_view) override {}
};

class WorkbookHandler : public XmlStreamHandler {
public:
    struct Entry {
        std::string name;
        std::string relationshipId;
    };
    bool isWorkbook = false;
    bool date1904 = false;
    std::size_t activeTab = 0;
    std::vector<Entry> sheets;

    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        if (!isMain(name))
            return;
        if (name.local == "workbook") {
            isWorkbook = true;
        } else if (name.local == "workbookPr") {
            if (const std::string_view* value = attributes.find("date1904"))
                date1904 = isTrue(*value);
        } else if (name.local == "workbookView" && !sawView_) {
            sawView_ = true;
            if (const std::string_view* value = attributes.find("activeTab"))
                activeTab = parseCount(*value).value_or(0);
        } else if (name.local == "sheet") {
            Entry entry;
            if (const std::string_view* value = attributes.find("name"))
                entry.name = decodeEscapes(*value);
            // r:id, whatever prefix and relationships namespace (transitional or strict).
            for (const auto& attribute : attributes.all())
                if (attribute.name.local == "id" && attribute.name.ns != XmlNamespace::None)
                    entry.relationshipId = attribute.value;
            sheets.push_back(std::move(entry));
        }
    }
    void endElement(const XmlName&) override {}
    void characters(std::string_view) override {}

private:
    bool sawView_ = false;
};

class StylesHandler : public XmlStreamHandler {
public:
    std::unordered_map<std::uint32_t, std::string> formatCodes;
    std::vector<std::uint32_t> cellFormatIds;

    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        if (!isMain(name))
            return;
        if (name.local == "cellXfs") {
            inCellXfs_ = true;
        } else if (name.local == "numFmt") {
            const std::string_view* id = attributes.find("numFmtId");
            const std::string_view* code = attributes.find("formatCode");
            if (id && code)
                if (const auto number = parseCount(*id))
                    formatCodes[static_cast<std::uint32_t>(*number)] = std::string(*code);
        } else if (name.local == "xf" && inCellXfs_) {
            const std::string_view* id = attributes.find("numFmtId");
            cellFormatIds.push_back(
                static_cast<std::uint32_t>(id ? parseCount(*id).value_or(0) : 0));
        }
    }
    void endElement(const XmlName& name) override {
        if (isMain(name) && name.local == "cellXfs")
            inCellXfs_ = false;
    }
    void characters(std::string_view) override {}

    std::vector<NumberFormatKind> kinds() const {
        std::vector<NumberFormatKind> result;
        result.reserve(cellFormatIds.size());
        for (std::uint32_t id : cellFormatIds) {
            const auto code = formatCodes.find(id);
            result.push_back(code != formatCodes.end() ? workbook::classifyFormatCode(code->second)
                                                       : workbook::classifyBuiltinFormat(id));
        }
        return result;
    }

private:
    bool inCellXfs_ = false;
};

// Collects the text of <t> elements, plain or in rich-text runs, leaving out phonetic guides.
class RichTextCollector {
public:
    void start(std::string_view local) {
        if (local == "rPh")
            ++phoneticDepth_;
        else if (local == "t" && phoneticDepth_ == 0)
            inText_ = true;
    }
    void end(std::string_view local) {
        if (local == "rPh" && phoneticDepth_ > 0)
            --phoneticDepth_;
        else if (local == "t")
            inText_ = false;
    }
    void characters(std::string_view text) {
        if (inText_)
            text_ += text;
    }
    std::string take() {
        std::string result = decodeEscapes(text_);
        clear();
        return result;
    }
    void clear() {
        text_.clear();
        phoneticDepth_ = 0;
        inText_ = false;
    }

private:
    std::string text_;
    int phoneticDepth_ = 0;
    bool inText_ = false;
};

class SharedStringsHandler : public XmlStreamHandler {
public:
    explicit SharedStringsHandler(BookContext& book) : book_(book) {}

    void startElement(const XmlName& name, const XmlAttributes&) override {
        if (!isMain(name))
            return;
        if (name.local == "si")
            inItem_ = true;
        else if (inItem_)
            collector_.start(name.local);
    }
    void endElement(const XmlName& name) override {
        if (!isMain(name) || !inItem_)
            return;
        if (name.local != "si") {
            collector_.end(name.local);
            return;
        }
        inItem_ = false;
        std::string text = collector_.take();
        book_.sharedStringTooLong.push_back(workbook::utf16Length(text) >
                                            workbook::kMaxCellTextLength);
        book_.sharedStrings.push_back(std::move(text));
    }
    void characters(std::string_view text) override {
        if (inItem_)
            collector_.characters(text);
    }

private:
    BookContext& book_;
    RichTextCollector collector_;
    bool inItem_ = false;
};

class WorksheetHandler : public XmlStreamHandler {
public:
    WorksheetHandler(const BookContext& book, Sheet& sheet) : book_(book), sheet_(sheet) {}

    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        if (!isMain(name))
            return;
        const std::string_view local = name.local;
        if (!inSheetData_) {
            inSheetData_ = local == "sheetData";
            return;
        }
        if (inCell_) {
            if (local == "v") {
                inValue_ = true;
                hasValue_ = true;
            } else if (local == "f") {
                hasFormula_ = true;
            } else if (local == "is") {
                inInline_ = true;
                hasInline_ = true;
            } else if (inInline_) {
                inlineText_.start(local);
            }
        } else if (local == "row") {
            startRow(attributes);
        } else if (local == "c") {
            startCell(attributes);
        }
    }

    void endElement(const XmlName& name) override {
        if (!isMain(name) || !inSheetData_)
            return;
        const std::string_view local = name.local;
        if (inCell_) {
            if (local == "v")
                inValue_ = false;
            else if (local == "is")
                inInline_ = false;
            else if (local == "c")
                finishCell();
            else if (inInline_)
                inlineText_.end(local);
        } else if (local == "sheetData") {
            inSheetData_ = false;
        }
    }

    void characters(std::string_view text) override {
        if (inValue_)
            value_ += text;
        else if (inInline_)
            inlineText_.characters(text);
    }

    // Merges the cells that arrived out of order, by rebuilding the sheet row by row in order.
    // A later cell at the same place wins, as it would in the file's own application.
    void finish() {
        if (late_.empty())
            return;
        std::stable_sort(late_.begin(), late_.end(), [](const LateCell& a, const LateCell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        Sheet rebuilt;
        rebuilt.name = sheet_.name;
        auto late = late_.begin();
        const std::uint32_t lastRow = std::max(sheet_.lastRow(), late_.back().row);
        for (std::uint32_t row = 1; row <= lastRow; ++row) {
            const Sheet::RowView placed = sheet_.row(row);
            std::size_t early = 0;
            while (early < placed.size() || (late != late_.end() && late->row == row)) {
                const bool takeLate =
                    late != late_.end() && late->row == row &&
                    (early == placed.size() || late->column <= placed[early].column);
                if (!takeLate) {
                    rebuilt.setCell(row, placed[early].column, placed[early].value);
                    ++early;
                    continue;
                }
                if (early < placed.size() && placed[early].column == late->column)
                    ++early;
                auto last = late;
                while (std::next(last) != late_.end() && std::next(last)->row == row &&
                       std::next(last)->column == late->column)
                    ++last;
                rebuilt.setCell(row, last->column, std::move(last->value));
                late = std::next(last);
            }
        }
        if (!sheet_.empty())
            rebuilt.markUsed(sheet_.lastRow(), sheet_.lastColumn());
        sheet_ = std::move(rebuilt);
        late_.clear();
    }

private:
    void startRow(const XmlAttributes& attributes) {
        if (const std::string_view* r = attributes.find("r")) {
            const auto number = parseCount(*r);
            if (!number || *number == 0)
                book_.damaged("das Tabellenblatt \"" + sheet_.name +
                              "\" enthält eine ungültige Zeilennummer \"" + std::string(*r) + "\"");
            row_ = *number;
        } else {
            ++row_;
        }
        column_ = 0;
    }

    void startCell(const XmlAttributes& attributes) {
        inCell_ = true;
        hasValue_ = hasFormula_ = hasInline_ = inValue_ = inInline_ = false;
        value_.clear();
        inlineText_.clear();
        if (const std::string_view* r = attributes.find("r"))
            parseReference(*r);
        else
            cellRow_ = std::max<std::uint64_t>(row_, 1), cellColumn_ = column_ + 1;
        row_ = cellRow_;
        column_ = cellColumn_;
        if (cellRow_ > workbook::kMaxRows || cellColumn_ > workbook::kMaxColumns)
            throw WorkbookError(
                "Die Datei \"" + book_.fileName + "\" enthält im Tabellenblatt \"" + sheet_.name +
                "\" eine Zelle außerhalb von 1.048.576 Zeilen und 16.384 Spalten "
                "(Zeile " +
                std::to_string(cellRow_) + ", Spalte " + std::to_string(cellColumn_) + ").");
        const std::string_view* type = attributes.find("t");
        type_ = type ? std::string(*type) : std::string();
        style_.reset();
        if (const std::string_view* s = attributes.find("s"))
            style_ = parseCount(*s).value_or(0);
    }

    void parseReference(std::string_view reference) {
        std::uint64_t column = 0;
        std::size_t i = 0;
        for (; i < reference.size(); ++i) {
            char c = reference[i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (c < 'A' || c > 'Z')
                break;
            column = std::min<std::uint64_t>(column * 26 + static_cast<std::uint64_t>(c - 'A' + 1),
                                             std::uint64_t{1} << 32);
        }
        const auto row = parseCount(reference.substr(i));
        if (column == 0 || !row || *row == 0 ||
            reference.substr(i).find(' ') != std::string_view::npos)
            book_.damaged("das Tabellenblatt \"" + sheet_.name +
                          "\" enthält einen ungültigen Zellbezug \"" + std::string(reference) +
                          "\"");
        cellRow_ = *row;
        cellColumn_ = column;
    }

    [[noreturn]] void invalidValue() const {
        book_.damaged("die Zelle " + cellName(cellRow_, cellColumn_) + " im Tabellenblatt \"" +
                      sheet_.name + "\" enthält einen ungültigen Wert");
    }

    void checkLength(const std::string& text) const {
        if (workbook::utf16Length(text) > workbook::kMaxCellTextLength)
            refuseLongText();
    }

    [[noreturn]] void refuseLongText() const {
        throw WorkbookError("Die Datei \"" + book_.fileName + "\" enthält im Tabellenblatt \"" +
                            sheet_.name + "\" in Zelle " + cellName(cellRow_, cellColumn_) +
                            " einen Text mit mehr als 32.767 Zeichen.");
    }

    NumberFormatKind styleKind() const {
        if (!style_ || *style_ >= book_.styleKinds.size())
            return NumberFormatKind::General;
        return book_.styleKinds[*style_];
    }

    void finishCell() {
        inCell_ = inValue_ = inInline_ = false;
        const auto row = static_cast<std::uint32_t>(cellRow_);
        const auto column = static_cast<std::uint32_t>(cellColumn_);
        if (type_ == "inlineStr" && (hasInline_ || hasValue_)) {
            std::string text = hasInline_ ? inlineText_.take() : decodeEscapes(value_);
            checkLength(text);
            place(row, column, CellValue::makeText(std::move(text)));
            return;
        }
        if (!hasValue_) {
            if (style_ || hasFormula_)
                sheet_.markUsed(row, column);
            return;
        }
        if (type_ == "s") {
            const auto index = parseCount(value_);
            if (!index || *index >= book_.sharedStrings.size())
                book_.damaged("die Zelle " + cellName(cellRow_, cellColumn_) +
                              " im Tabellenblatt \"" + sheet_.name +
                              "\" verweist auf eine fehlende Zeichenkette");
            if (book_.sharedStringTooLong[*index])
                refuseLongText();
            place(row, column, CellValue::makeText(book_.sharedStrings[*index]));
        } else if (type_ == "str") {
            std::string text = decodeEscapes(value_);
            checkLength(text);
            place(row, column, CellValue::makeText(std::move(text)));
        } else if (type_ == "b") {
            const std::string_view text = trimmed(value_);
            if (text != "0" && text != "1" && text != "true" && text != "false")
                invalidValue();
            place(row, column, CellValue::makeBoolean(isTrue(text)));
        } else if (type_ == "e") {
            place(row, column, CellValue::makeError(errorCode(value_)));
        } else if (type_ == "d") {
            const auto serial = workbook::parseIsoDateTime(value_);
            if (!serial)
                invalidValue();
            place(row, column, CellValue::makeDate(*serial));
        } else {
            if (trimmed(value_).empty()) {
                sheet_.markUsed(row, column);
                return;
            }
            const auto number = workbook::parseStoredNumber(value_);
            if (!number)
                invalidValue();
            place(row, column, workbook::numberCell(*number, styleKind(), book_.dateSystem));
        }
    }

    // Cells usually arrive in row and column order and go straight into the sheet. Cells that
    // arrive out of order are held back: inserting each into the middle of its row would take
    // quadratic time on a hostile file.
    void place(std::uint32_t row, std::uint32_t column, CellValue value) {
        if (row > placedRow_ || (row == placedRow_ && column > placedColumn_)) {
            sheet_.setCell(row, column, std::move(value));
            placedRow_ = row;
            placedColumn_ = column;
        } else {
            late_.push_back({row, column, std::move(value)});
        }
    }

    struct LateCell {
        std::uint32_t row;
        std::uint32_t column;
        CellValue value;
    };

    const BookContext& book_;
    Sheet& sheet_;
    std::uint32_t placedRow_ = 0;
    std::uint32_t placedColumn_ = 0;
    std::vector<LateCell> late_;
    bool inSheetData_ = false;
    std::uint64_t row_ = 0;
    std::uint64_t column_ = 0;

    bool inCell_ = false;
    std::uint64_t cellRow_ = 0;
    std::uint64_t cellColumn_ = 0;
    std::string type_;
    std::optional<std::uint64_t> style_;
    bool hasValue_ = false;
    bool hasFormula_ = false;
    bool hasInline_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    std::string value_;
    RichTextCollector inlineText_;
};

std::string findWorkbookPart(ZipPackage& package) {
    const XlsxRelationships root = XlsxRelationships::read(package, "");
    if (const auto* document = root.firstOfType("officeDocument"))
        return document->target;
    if (package.contains("[Content_Types].xml")) {
        ContentTypesHandler types;
        parsePart(package, "[Content_Types].xml", types);
        if (!types.workbookPart.empty())
            return types.workbookPart;
    }
    return "xl/workbook.xml";
}

// The part a workbook relationship of the given type points to, or the part of the usual name
// beside the workbook when a writer left the relationship out.
std::string relatedPart(const ZipPackage& package, const XlsxRelationships& relationships,
                        const std::string& workbookPart, std::string_view type,
                        std::string_view usualName) {
    if (const auto* relationship = relationships.firstOfType(type))
        return relationship->target;
    const std::string guess = XlsxRelationships::resolve(workbookPart, usualName);
    return package.contains(guess) ? guess : std::string();
}

// An .xlsx file held open: the workbook part, styles and shared strings are read on opening, each
// worksheet's part when its cells are asked for.
class XlsxFile : public workbook::WorkbookFile {
public:
    XlsxFile(ZipPackage package, BookContext book, std::vector<std::string> names,
             std::vector<std::string> parts, std::size_t activeSheet)
        : WorkbookFile(book.fileName), package_(std::move(package)), book_(std::move(book)),
          parts_(std::move(parts)) {
        setSheets(std::move(names), activeSheet);
    }

protected:
    Sheet parseSheet(std::size_t index) override {
        Sheet sheet;
        sheet.name = sheetNames()[index];
        WorksheetHandler sheetHandler(book_, sheet);
        parsePart(package_, parts_[index], sheetHandler);
        sheetHandler.finish();
        return sheet;
    }

private:
    ZipPackage package_;
    BookContext book_;
    std::vector<std::string> parts_; // the part of each worksheet, in tab order
};

std::unique_ptr<workbook::WorkbookFile> openPackage(ZipPackage package) {
    BookContext book;
    book.fileName = package.displayName();
    const std::string workbookPart = findWorkbookPart(package);
    if (!package.contains(workbookPart))
        throw WorkbookError("Die Datei \"" + book.fileName + "\" ist keine Excel-Arbeitsmappe.");
    if (workbookPart.ends_with(".bin"))
        throw WorkbookError(
            "Die Datei \"" + book.fileName +
            "\" ist eine binäre Excel-Arbeitsmappe (.xlsb), die nicht gelesen werden "
            "kann. Speichern Sie sie als .xlsx.");

    WorkbookHandler workbookHandler;
    parsePart(package, workbookPart, workbookHandler);
    if (!workbookHandler.isWorkbook)
        throw WorkbookError("Die Datei \"" + book.fileName + "\" ist keine Excel-Arbeitsmappe.");
    book.dateSystem =
        workbookHandler.date1904 ? workbook::DateSystem::Days1904 : workbook::DateSystem::Days1900;

    const XlsxRelationships relationships = XlsxRelationships::read(package, workbookPart);
    if (const std::string styles =
            relatedPart(package, relationships, workbookPart, "styles", "styles.xml");
        !styles.empty()) {
        StylesHandler stylesHandler;
        parsePart(package, styles, stylesHandler);
        book.styleKinds = stylesHandler.kinds();
    }
    if (const std::string strings =
            relatedPart(package, relationships, workbookPart, "sharedStrings", "sharedStrings.xml");
        !strings.empty()) {
        SharedStringsHandler stringsHandler(book);
        parsePart(package, strings, stringsHandler);
    }

    // Only worksheets are tabs of the table: chart sheets, dialog sheets and macro sheets are left
    // out. Their parts are never parsed.
    std::vector<std::string> names;
    std::vector<std::string> parts;
    std::size_t activeSheet = 0;
    for (std::size_t tab = 0; tab < workbookHandler.sheets.size(); ++tab) {
        const WorkbookHandler::Entry& entry = workbookHandler.sheets[tab];
        const auto* relationship = relationships.byId(entry.relationshipId);
        if (!relationship)
            book.damaged("das Tabellenblatt \"" + entry.name + "\" fehlt");
        if (relationship->type != "worksheet")
            continue;
        if (tab == workbookHandler.activeTab)
            activeSheet = names.size();
        names.push_back(entry.name);
        parts.push_back(relationship->target);
    }
    return std::make_unique<XlsxFile>(std::move(package), std::move(book), std::move(names),
                                      std::move(parts), activeSheet);
}

template <typename Read> auto guarded(const std::string& name, Read&& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
    } catch (const std::length_error&) {
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
    }
}

} // namespace

bool isXlsxPackage(ZipPackage& package) {
    return package.contains(findWorkbookPart(package));
}

std::unique_ptr<workbook::WorkbookFile> openXlsx(const std::filesystem::path& file,
                                                 ZipLimits limits) {
    return guarded(file.filename().string(),
                   [&] { return openPackage(ZipPackage::openFile(file, limits)); });
}

Workbook readXlsx(const std::filesystem::path& file, ZipLimits limits) {
    return openXlsx(file, limits)->readFirstSheet();
}

Workbook readXlsxBytes(std::string_view bytes, const std::string& displayName, ZipLimits limits) {
    return guarded(displayName, [&] {
        return openPackage(ZipPackage::openBytes(bytes, displayName, limits))->readFirstSheet();
    });
}

} // namespace pairsheet::format_xlsx
