/*
 * Writes one or more tables as an OpenDocument spreadsheet: a zip archive of XML parts built as
 * strings. Control passes from the public functions to writeDocument, which first checks the names
 * and cells of all tables and only then creates the archive, so a refusal by those checks comes
 * before any output is set up. The cell text then travels row by row through a shared string
 * buffer into content.xml, which is emptied into the archive whenever it has grown large enough.
 * The list of typed formats, computed once, ties the styles in the head of content.xml to the
 * cells that name them by position. The archive has a single current member, so each part must be
 * closed before the next is opened, and finish must come last.
 */
#include "formats/ods/OdsWriter.h"

#include "formats/package/GsfFileOutput.h"
#include "formats/package/GsfSupport.h"
#include "workbook/MessageText.h"
#include "workbook/SaveFormat.h"
#include "workbook/Sheet.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pairsheet::formats::ods {

using workbook::cellName;
using workbook::utf16Length;
using workbook::WorkbookError;

namespace {

// content.xml goes to the archive in pieces of this size, so memory stays flat for any row count.
constexpr std::size_t kFlushSize = 1 << 20;
// Spreadsheet XML compresses well even at the fastest level; higher levels cost several times the
// time for a few percent of size.
constexpr int kDeflateLevel = 1;

using formats::package::GsfPtr;

// The first character of the text that XML 1.0 cannot carry in any form: a control character
// other than tab, LF and CR, or one of the non-characters U+FFFE and U+FFFF. The format has no
// escape for them, so such a cell is refused rather than written without them.
std::optional<char32_t> firstCharacterXmlCannotHold(std::string_view text) {
    // Looking at single bytes is enough for control characters, because every byte of a multi-byte
    // UTF-8 sequence is 0x80 or higher and so cannot be mistaken for one.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test below as a
        // control character, hence the conversion.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return c;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8.
        if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
            (text[i + 2] == '\xBE' || text[i + 2] == '\xBF'))
            return text[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF;
    }
    return std::nullopt;
}

// A cell's text as one paragraph. The format collapses white space in paragraphs, so every space
// that is not a single one between two other characters is written as <text:s/>, tabs and line ends
// as their own elements.
void appendParagraph(std::string& out, std::string_view text) {
    out += "<text:p>";
    // True at the start and after each tab or line end, where a plain space would be collapsed on
    // reading. For " a b  c" the first space becomes <text:s/>, the second stays a space, and the
    // last two become <text:s text:c="2"/>.
    bool atLineStart = true;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            // The whole run is measured first, because its length and the character after it
            // decide how it is written. The end of the text counts as a break, so a trailing space
            // is kept as an element too.
            std::size_t run = 1;
            while (i + run < size && text[i + run] == ' ')
                ++run;
            const bool beforeBreak = i + run == size || text[i + run] == '\n' ||
                                     text[i + run] == '\r' || text[i + run] == '\t';
            if (run == 1 && !atLineStart && !beforeBreak) {
                out += ' ';
            } else {
                out += "<text:s";
                // Without text:c the element stands for one space, so the count is written only
                // from two up.
                if (run > 1)
                    out += " text:c=\"" + std::to_string(run) + "\"";
                out += "/>";
            }
            i += run;
            atLineStart = false;
            continue;
        }
        // The tab and line end cases below set this back to true; other characters leave it false,
        // so a single space after them may stay a plain one.
        atLineStart = false;
        switch (c) {
        case '\t':
            out += "<text:tab/>";
            atLineStart = true;
            ++i;
            continue;
        case '\r':
            // A CR LF pair is one line end: the CR is stepped over here and the shared code below
            // steps over the LF. A lone CR gives a line break of its own.
            if (i + 1 < size && text[i + 1] == '\n')
                ++i;
            [[fallthrough]];
        case '\n':
            out += "<text:line-break/>";
            atLineStart = true;
            ++i;
            continue;
        case '&':
            out += "&amp;";
            ++i;
            continue;
        case '<':
            out += "&lt;";
            ++i;
            continue;
        case '>':
            out += "&gt;";
            ++i;
            continue;
        default:
            break;
        }
        // A multi-byte sequence is copied whole and unchanged. A decoded length of 0 means that
        // the bytes here are not valid UTF-8; one byte is then dropped and decoding resumes at the
        // next, so the loop always moves forward.
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t length = workbook::decodeUtf8(text.substr(i)).length) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            ++i; // not UTF-8
        }
    }
    out += "</text:p>";
}

// The quotation mark is escaped because the attributes written here are enclosed in double quotes;
// an apostrophe may stay as it is. The escaped characters are all ASCII, so going byte by byte
// leaves multi-byte UTF-8 sequences intact.
void appendEscapedAttribute(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// Ends inside the open root tag, so that contentHead can add a further namespace. The tag is
// closed only by the ">" in kContentVersion, which therefore has to follow before any element.
constexpr const char* kContentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" ";
// Declared only by a document with typed cells, whose formats are data styles.
constexpr const char* kNumberNamespace =
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" ";
constexpr const char* kContentVersion = "office:version=\"1.2\">";
constexpr const char* kContentBody = "<office:body><office:spreadsheet>";

// Holds no styles of its own: the styles that cells refer to are automatic styles inside
// content.xml.
constexpr const char* kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.2\">"
    "<office:styles/></office:document-styles>";

constexpr const char* kMeta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.2\">"
    "<office:meta><meta:generator>Morvalent "
    "Pairsheet</meta:generator></office:meta></office:document-meta>";

constexpr const char* kManifestHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">"
    "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\""
    " manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
    "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
    "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>";
// Goes between kManifestHead and kManifestTail only when settings.xml was written, so that the
// manifest lists just the parts that are in the archive.
constexpr const char* kManifestSettings =
    "<manifest:file-entry manifest:full-path=\"settings.xml\" manifest:media-type=\"text/xml\"/>";
constexpr const char* kManifestTail = "</manifest:manifest>";

// Frozen rows are a view setting: the split of each table's view, in the settings part.
constexpr const char* kSettingsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" office:version=\"1.2\">"
    "<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
    "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
    "<config:config-item config:name=\"ViewId\" config:type=\"string\">view1</config:config-item>"
    "<config:config-item-map-named config:name=\"Tables\">";
constexpr const char* kSettingsTail =
    "</config:config-item-map-named></config:config-item-map-entry>"
    "</config:config-item-map-indexed></config:config-item-set></office:settings>"
    "</office:document-settings>";

constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// The zip archive around the parts, written straight into the caller's file. Members are written
// one at a time: open, write, close.
class OdsArchive {
public:
    // When creating the zip fails there is no archive object to ask, so lastError falls through to
    // the error of the file output.
    OdsArchive(const std::filesystem::path& file, const std::string& fileName)
        : file_(file, fileName) {
        zip_.reset(GSF_OUTFILE(gsf_outfile_zip_new(file_.sink(), nullptr)));
        if (!zip_)
            fail(lastError());
    }

    OdsArchive(const OdsArchive&) = delete;
    OdsArchive& operator=(const OdsArchive&) = delete;

    // The first member, stored uncompressed so that the file type shows at a fixed place.
    void writeMimeType() {
        // The property list is variadic: names and values alternate up to the closing nullptr, and
        // the cast passes the enumerator as a plain int.
        member_.reset(gsf_outfile_new_child_full(zip_.get(), "mimetype", FALSE, "compression-level",
                                                 static_cast<int>(GSF_ZIP_STORED), nullptr));
        if (!member_)
            fail(lastError());
        write(kMimeType);
        closeMember();
    }

    // Replaces the current member, so the previous one must have been closed with closeMember.
    void openMember(const char* name) {
        member_.reset(gsf_outfile_new_child_full(zip_.get(), name, FALSE, "compression-level",
                                                 static_cast<int>(GSF_ZIP_DEFLATED),
                                                 "deflate-level", kDeflateLevel, nullptr));
        if (!member_)
            fail(lastError());
    }

    // The manifest lies in a folder, which is a zip child of its own. The folder stays open until
    // finish, while the manifest becomes the current member, so write and closeMember work on it
    // as on the other parts.
    void openManifest() {
        folder_.reset(gsf_outfile_new_child(zip_.get(), "META-INF", TRUE));
        if (!folder_)
            fail(lastError());
        member_.reset(gsf_outfile_new_child(GSF_OUTFILE(folder_.get()), "manifest.xml", FALSE));
        if (!member_)
            fail(lastError());
    }

    // Needs an open member. Repeated calls append to it, which lets content.xml arrive in pieces.
    void write(std::string_view bytes) {
        if (!bytes.empty() && !gsf_output_write(member_.get(), bytes.size(),
                                                reinterpret_cast<const guint8*>(bytes.data())))
            fail(lastError());
    }

    void closeMember() {
        // Data may still be written while closing, so the result is checked as for a write. The
        // member is released only after success, because lastError has to read the error from it.
        if (!gsf_output_close(member_.get()))
            fail(lastError());
        member_.reset();
    }

    // Closes from the inside out: the folder before the zip that contains it, and the zip, which
    // writes its directory at the end, before the file. The archive objects are released before
    // file_.finish, so none of them still holds on to the sink. The current member must already be
    // closed.
    void finish() {
        if (folder_ && !gsf_output_close(folder_.get()))
            fail(lastError());
        if (!gsf_output_close(GSF_OUTPUT(zip_.get())))
            fail(lastError());
        folder_.reset();
        zip_.reset();
        file_.finish();
    }

private:
    int lastError() const {
        // Asks the innermost object first, since that is the one last written to. Objects that do
        // not exist are skipped, and only positive codes of libgsf's own error domain are taken;
        // otherwise the file output's error is used.
        for (GsfOutput* output : {member_.get(), folder_.get(), GSF_OUTPUT(zip_.get())}) {
            const GError* error = output ? gsf_output_error(output) : nullptr;
            if (error && error->domain == gsf_output_error_id() && error->code > 0)
                return error->code;
        }
        return file_.lastError();
    }

    // Takes the error as a number because it releases the very objects that lastError reads; in
    // fail(lastError()) the argument is evaluated before that happens. The file output comes last,
    // when nothing writes into it any more, and its fail does not return.
    [[noreturn]] void fail(int error) {
        member_.reset();
        folder_.reset();
        zip_.reset();
        file_.fail(error);
    }

    // Declared first so that it outlives the archive's objects, which write into it.
    formats::package::GsfFileOutput file_;
    // Destruction runs against the order of declaration: the member goes first, then the folder,
    // then the zip and finally the file output. Keep this order when adding fields.
    GsfPtr<GsfOutfile> zip_;
    GsfPtr<GsfOutput> folder_;
    GsfPtr<GsfOutput> member_;
};

// The text in what follows a colon and has to be a complete German sentence, as it ends the
// message.
[[noreturn]] void refuse(const std::string& fileName, const std::string& what) {
    throw WorkbookError("Die Datei \"" + fileName + "\" kann nicht gespeichert werden: " + what);
}

// The last row and column that hold text (from 1; 0 when the block is empty), after checking that
// the block fits into the format.
struct UsedRange {
    // Both are counts as well as positions from 1, so they serve directly as loop limits for
    // indexes from 0.
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
};

UsedRange checkedUsedRange(const workbook::CellTextSource& cells, const std::string& fileName) {
    const std::uint32_t rows = cells.rowCount();
    const std::uint32_t columns = cells.columnCount();
    // Tests the full size the source reports, including blank rows and columns at its end, before
    // any cell is looked at.
    workbook::checkResultFits(workbook::SaveFormat::Ods, fileName, rows, columns);
    UsedRange used;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::string_view text = cells.text(r, c);
            if (text.empty())
                continue;
            // Counting UTF-16 units is needed only where the bytes alone could be too many.
            if (text.size() > workbook::kMaxCellTextLength)
                workbook::checkCellTextFits(workbook::SaveFormat::Ods, fileName, r + 1, c + 1,
                                            utf16Length(text));
            if (const auto character = firstCharacterXmlCannotHold(text)) {
                // The longest result is "U+FFFF", six characters and the terminator; a vertical
                // tab gives "U+000B".
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
                refuse(fileName,
                       "Die Zelle " + cellName(r + 1, c + 1) + " enthält das Zeichen " + code +
                           ", das eine OpenDocument-Tabelle nicht speichern kann. "
                           "Speichern Sie als " +
                           workbook::formatsHolding(rows, columns, workbook::SaveFormat::Ods) +
                           ".");
            }
            // Rows are visited in ascending order, so the latest one with text is the last.
            // Columns need the maximum: text in column 5 of row 1 and column 2 of row 2 gives 2
            // rows and 5 columns.
            used.rows = r + 1;
            used.columns = std::max(used.columns, c + 1);
        }
    }
    return used;
}

void checkSheetName(const std::string& name, const std::string& fileName) {
    if (name.empty())
        refuse(fileName, "Ein Tabellenblatt braucht einen Namen.");
    if (name.find_first_of("[]*?:/\\") != std::string::npos)
        refuse(fileName, "Der Blattname \"" + name +
                             "\" ist in einer OpenDocument-Tabelle nicht erlaubt, er enthält eines "
                             "der Zeichen [ ] * ? : / \\.");
}

// Day, month and year with two, two and four digits, then the time "hh:mm:ss" for DateTime.
constexpr const char* kDayMonthYear =
    "<number:day number:style=\"long\"/><number:text>.</number:text>"
    "<number:month number:style=\"long\"/><number:text>.</number:text>"
    "<number:year number:style=\"long\"/>";
constexpr const char* kClock = "<number:hours number:style=\"long\"/><number:text>:</number:text>"
                               "<number:minutes number:style=\"long\"/><number:text>:</number:text>"
                               "<number:seconds number:style=\"long\"/>";

// The data style "N<i>" of a format and the cell style "ce<i>" that uses it.
void appendFormatStyles(std::string& out, const workbook::ShownFormat& format, std::size_t i) {
    using Kind = workbook::ShownFormat::Kind;
    // The index counts from 1, so the first format gives N1 and ce1. appendTypedCell forms the
    // same "ce" name from the format's place in the list, so both sides must use the same list in
    // the same order.
    const std::string name = "N" + std::to_string(i);
    // Used by the two number kinds only; dates, times and booleans have a fixed form.
    const std::string decimals = std::to_string(format.decimals);
    switch (format.kind) {
    case Kind::Fixed:
        out += "<number:number-style style:name=\"" + name +
               "\"><number:number number:decimal-places=\"" + decimals +
               "\" number:min-integer-digits=\"1\"/></number:number-style>";
        break;
    case Kind::Scientific:
        out += "<number:number-style style:name=\"" + name +
               "\"><number:scientific-number number:decimal-places=\"" + decimals +
               "\" number:min-integer-digits=\"1\" number:min-exponent-digits=\"1\""
               " number:forced-exponent-sign=\"false\"/></number:number-style>";
        break;
    case Kind::Date:
        out += "<number:date-style style:name=\"" + name + "\">" + kDayMonthYear +
               "</number:date-style>";
        break;
    case Kind::DateTime:
        out += "<number:date-style style:name=\"" + name + "\">" + kDayMonthYear +
               "<number:text> </number:text>" + kClock + "</number:date-style>";
        break;
    case Kind::Time:
        out += "<number:time-style style:name=\"" + name + "\">" + kClock + "</number:time-style>";
        break;
    case Kind::Boolean:
        out += "<number:boolean-style style:name=\"" + name +
               "\"><number:boolean/></number:boolean-style>";
        break;
    }
    out += "<style:style style:name=\"ce" + std::to_string(i) +
           "\" style:family=\"table-cell\" style:data-style-name=\"" + name + "\"/>";
}

// The start of content.xml, with the styles of the typed cells' formats where there are any.
std::string contentHead(const std::vector<workbook::ShownFormat>& formats) {
    std::string out = kContentHead;
    if (formats.empty())
        return out + kContentVersion + kContentBody;
    // The namespace has to come before kContentVersion, which closes the root tag. Automatic
    // styles in turn stand before the body, as the format requires.
    out += kNumberNamespace;
    out += kContentVersion;
    out += "<office:automatic-styles>";
    for (std::size_t i = 0; i < formats.size(); ++i)
        appendFormatStyles(out, formats[i], i + 1);
    return out + "</office:automatic-styles>" + kContentBody;
}

// A cell saved as its value, its text kept as the paragraph a reader shows.
void appendTypedCell(std::string& out, const workbook::TypedCell& cell, std::string_view text,
                     std::size_t style) {
    using Kind = workbook::ShownFormat::Kind;
    // Each case below leaves its value attribute open; the quote and bracket after the switch
    // close it together with the tag. A new kind has to end in the same way.
    out += "<table:table-cell table:style-name=\"ce" + std::to_string(style) + "\" ";
    switch (cell.format.kind) {
    case Kind::Boolean:
        out += "office:value-type=\"boolean\" office:boolean-value=\"";
        out += cell.number != 0.0 ? "true" : "false";
        break;
    case Kind::Date:
    // Both kinds pass on just the number; what sets them apart in the file is the style the cell
    // names.
    case Kind::DateTime:
        out +=
            "office:value-type=\"date\" office:date-value=\"" + workbook::isoDateValue(cell.number);
        break;
    case Kind::Time:
        out +=
            "office:value-type=\"time\" office:time-value=\"" + workbook::isoTimeValue(cell.number);
        break;
    case Kind::Fixed:
    case Kind::Scientific: {
        char number[32];
        // Gives the shortest digits that read back as the same number, with a decimal point in
        // every locale: 0.1 is written as "0.1", 1e22 as "1e+22". A double needs at most 24
        // characters in this form, so the buffer suffices.
        const auto end = std::to_chars(number, number + sizeof number, cell.number).ptr;
        out += "office:value-type=\"float\" office:value=\"";
        out.append(number, end);
        break;
    }
    }
    out += "\">";
    appendParagraph(out, text);
    out += "</table:table-cell>";
}

// One row up to its last text; runs of empty cells become one repeated cell.
void appendRow(std::string& out, const workbook::CellTextSource& cells, std::uint32_t row,
               std::uint32_t columns, const std::vector<workbook::ShownFormat>& formats) {
    // Trailing empty cells are cut off first, so an empty run in the loop is always followed by a
    // cell with text. For "a", "", "", "b", "" last becomes 4, and the row is written as a, one
    // cell repeated twice, and b.
    std::uint32_t last = columns;
    while (last > 0 && cells.text(row, last - 1).empty())
        --last;
    out += "<table:table-row>";
    std::uint32_t emptyRun = 0;
    for (std::uint32_t c = 0; c < last; ++c) {
        // This view is still used after the call to typedCell below, so the source must keep it
        // valid across that call.
        const std::string_view text = cells.text(row, c);
        if (text.empty()) {
            ++emptyRun;
            continue;
        }
        if (emptyRun == 1)
            out += "<table:table-cell/>";
        else if (emptyRun > 1)
            out += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(emptyRun) +
                   "\"/>";
        emptyRun = 0;
        // Only cells with text get this far, so a cell without text is written as blank whatever
        // its type. placeOf counts from 0 and the style names from 1, hence the added 1.
        if (const auto typed = cells.typedCell(row, c)) {
            appendTypedCell(out, *typed, text, workbook::placeOf(formats, typed->format) + 1);
            continue;
        }
        out += "<table:table-cell office:value-type=\"string\">";
        appendParagraph(out, text);
        out += "</table:table-cell>";
    }
    // A row element needs at least one cell, so a blank row, or a block without any text, gets a
    // single empty one.
    if (last == 0)
        out += "<table:table-cell/>";
    out += "</table:table-row>";
}

void appendConfigItem(std::string& out, std::string_view name, std::string_view type,
                      std::uint32_t value) {
    out += "<config:config-item config:name=\"";
    out += name;
    out += "\" config:type=\"";
    out += type;
    out += "\">" + std::to_string(value) + "</config:config-item>";
}

// The rows above the split stay in view: frozen splits (mode 2), after no column and after that
// many rows, the lower pane active and scrolled to the first row below them.
std::string settingsOf(std::span<const workbook::SheetOutput> sheets) {
    std::string out = kSettingsHead;
    for (const workbook::SheetOutput& sheet : sheets) {
        // Tables without frozen rows get no entry, which leaves their view at the reader's
        // defaults.
        if (sheet.frozenRows == 0)
            continue;
        out += "<config:config-item-map-entry config:name=\"";
        appendEscapedAttribute(out, sheet.name);
        out += "\">";
        appendConfigItem(out, "HorizontalSplitMode", "short", 2);
        appendConfigItem(out, "VerticalSplitMode", "short", 2);
        appendConfigItem(out, "HorizontalSplitPosition", "int", 0);
        appendConfigItem(out, "VerticalSplitPosition", "int", sheet.frozenRows);
        appendConfigItem(out, "ActiveSplitRange", "short", 2);
        appendConfigItem(out, "PositionLeft", "int", 0);
        appendConfigItem(out, "PositionRight", "int", 0);
        appendConfigItem(out, "PositionTop", "int", 0);
        // Positions count from 0 while frozenRows is a count, so the same number names the first
        // row below the split: with one frozen row it is 1, the second row.
        appendConfigItem(out, "PositionBottom", "int", sheet.frozenRows);
        out += "</config:config-item-map-entry>";
    }
    return out + kSettingsTail;
}

// A cell of the named table as a range address writes it: 'Rest Tabelle 1'.A1.
std::string tableCellAddress(const std::string& table, std::uint32_t row, std::uint32_t column) {
    // An apostrophe inside the name is doubled so that it does not end the quoted name: Q'1 gives
    // 'Q''1'.A1. Escaping for XML is a separate step, which the caller applies to the finished
    // address.
    std::string quoted = "'";
    for (char c : table)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'." + cellName(row, column);
}

// The filter buttons of every table that has them, one anonymous database range per table.
void appendDatabaseRanges(std::string& out, std::span<const workbook::SheetOutput> sheets) {
    // Collected separately, so that the enclosing element is left out when no table has filter
    // buttons.
    std::string ranges;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (!sheets[i].autoFilter)
            continue;
        const workbook::CellBlock& block = *sheets[i].autoFilter;
        // The number is the table's index among all tables, so names stay distinct when some have
        // no filter: if only the second table has one, its range ends in 1.
        ranges += "<table:database-range table:name=\"__Anonymous_Sheet_DB__" + std::to_string(i) +
                  "\" table:target-range-address=\"";
        // The block's rows and columns go to cellName unchanged and so have to count from 1,
        // unlike the indexes used for cell access.
        appendEscapedAttribute(
            ranges, tableCellAddress(sheets[i].name, block.firstRow, block.firstColumn) + ":" +
                        tableCellAddress(sheets[i].name, block.lastRow, block.lastColumn));
        ranges += "\" table:display-filter-buttons=\"true\"/>";
    }
    if (!ranges.empty())
        out += "<table:database-ranges>" + ranges + "</table:database-ranges>";
}

void writeDocument(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file,
                   const std::string& fileName) {
    // Runs parallel to sheets, with the entry at i belonging to table i.
    std::vector<UsedRange> used;
    bool frozen = false;
    for (const workbook::SheetOutput& sheet : sheets) {
        checkSheetName(sheet.name, fileName);
        used.push_back(checkedUsedRange(sheet.cells, fileName));
        frozen = frozen || sheet.frozenRows > 0;
    }
    const std::vector<workbook::ShownFormat> formats = workbook::shownFormatsUsed(sheets);

    std::string out;
    // The extra 128 KiB leave room for the row that carries the buffer past the flush size, since
    // the size is tested only after a whole row. A longer row just makes the string grow.
    out.reserve(kFlushSize + (1 << 17));
    OdsArchive archive(file, fileName);
    archive.writeMimeType();
    archive.openMember("content.xml");
    out += contentHead(formats);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out += "<table:table table:name=\"";
        appendEscapedAttribute(out, sheets[i].name);
        // One declaration covers all used columns. A repeat count of 0 is not allowed, so a table
        // without text still declares one column.
        out += "\"><table:table-column table:number-columns-repeated=\"" +
               std::to_string(std::max(used[i].columns, 1u)) + "\"/>";
        // A table holds at least one row, so an empty block still gets one empty row.
        const std::uint32_t rows = std::max(used[i].rows, 1u);
        for (std::uint32_t r = 0; r < rows; ++r) {
            appendRow(out, sheets[i].cells, r, used[i].columns, formats);
            if (out.size() >= kFlushSize) {
                archive.write(out);
                out.clear();
            }
        }
        out += "</table:table>";
    }
    // Database ranges belong after the last table in the format, so the tables are gone through a
    // second time here.
    appendDatabaseRanges(out, sheets);
    out += "</office:spreadsheet></office:body></office:document-content>";
    // Writes what is left since the last flush, which may span the end of one table and the whole
    // of later small ones.
    archive.write(out);
    archive.closeMember();
    archive.openMember("styles.xml");
    archive.write(kStyles);
    archive.closeMember();
    archive.openMember("meta.xml");
    archive.write(kMeta);
    archive.closeMember();
    // The same flag governs the part and its manifest entry below. It is set exactly when
    // settingsOf finds at least one table to describe.
    if (frozen) {
        archive.openMember("settings.xml");
        archive.write(settingsOf(sheets));
        archive.closeMember();
    }
    archive.openManifest();
    archive.write(kManifestHead);
    if (frozen)
        archive.write(kManifestSettings);
    archive.write(kManifestTail);
    archive.closeMember();
    archive.finish();
}

} // namespace

void writeOds(const workbook::CellTextSource& cells, const std::string& sheetName,
              const std::filesystem::path& file) {
    // Neither frozen rows nor a filter, so the file gets no settings part and no database range.
    // The span points at this local, which lives until the call returns.
    const workbook::SheetOutput only{sheetName, cells, 0, std::nullopt};
    writeOds(std::span(&only, 1), file);
}

void writeOds(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file) {
    // Has to precede any use of libgsf, which begins when writeDocument creates the archive.
    formats::package::initGsf();
    const std::string fileName = file.filename().string();
    // Covers the checks as well as the writing, so running out of memory in either is reported as
    // a WorkbookError with the file name. A WorkbookError thrown inside passes through unchanged.
    try {
        writeDocument(sheets, file, fileName);
    } catch (const std::bad_alloc&) {
        // The archive has removed what it wrote on the way out.
        throw WorkbookError(workbook::outOfMemoryOnSaveMessage(fileName));
    }
}

} // namespace pairsheet::formats::ods
