/*
 * Reads workbooks that consist of a single XML document. The bytes are loaded whole and handed to
 * a format's XmlPassReader, which can use parseXmlFile() to run them through the stream parser.
 * The workbook object keeps document and reader, because a later request for a worksheet may need
 * another pass over the same text.
 */
#include "formats/package/SingleFileXml.h"

#include "workbook/MessageText.h"
#include "workbook/ReadProgress.h"
#include "workbook/ReadWithinMemory.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/WorkbookError.h"

#include <cerrno>
#include <fstream>
#include <new>
#include <optional>

namespace pairsheet::formats::package {

namespace {

// The size of one parser feed, and so the distance between two progress reports: 1 MiB.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

class XmlWorkbook : public workbook::WorkbookFile {
public:
    XmlWorkbook(std::string document, const std::string& fileName, XmlPassReader read)
        : WorkbookFile(fileName), document_(std::move(document)), fileName_(fileName),
          read_(std::move(read)) {
        XmlPass first = read_(document_, fileName_, 0);
        std::vector<std::string> names;
        names.reserve(first.sheets.size());
        for (const workbook::Sheet& sheet : first.sheets)
            names.push_back(sheet.name);
        setSheets(std::move(names), first.activeSheet);
        // The names are copied out before this move. front() needs at least one worksheet, so an
        // empty list must have been refused by now.
        firstSheet_ = std::move(first.sheets.front());
    }

protected:
    workbook::Sheet parseSheet(std::size_t index) override {
        // The kept cells are handed out once, by move; asking for worksheet 0 again takes a new
        // pass.
        if (index == 0 && firstSheet_) {
            workbook::Sheet sheet = std::move(*firstSheet_);
            firstSheet_.reset();
            return sheet;
        }
        // A pass lists all worksheets, not just the one with cells, so index is also the position
        // in its result.
        return std::move(read_(document_, fileName_, index).sheets.at(index));
    }

private:
    std::string document_;
    std::string fileName_;
    XmlPassReader read_;
    std::optional<workbook::Sheet> firstSheet_;
};

} // namespace

std::unique_ptr<workbook::WorkbookFile>
openXmlWorkbook(std::string document, const std::string& fileName, XmlPassReader read) {
    return std::make_unique<XmlWorkbook>(std::move(document), fileName, std::move(read));
}

std::string readFileBytes(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw workbook::readFailure(name, errno);
    std::string bytes;
    try {
        char buffer[1 << 16];
        // The last read usually falls short and fails, yet its bytes count. A file of 100,000
        // bytes gives 65,536, then 34,464, then 0, which ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    } catch (const std::bad_alloc&) {
        throw workbook::WorkbookError(workbook::tooLargeForMemoryMessage(name));
    }
    // Reaching the end sets only the fail and end bits, so bad() singles out real read errors.
    if (in.bad())
        throw workbook::readFailure(name, errno);
    return bytes;
}

void parseXmlFile(std::string_view document, XmlStreamHandler& handler,
                  const std::string& fileName) {
    XmlStreamParser parser(handler, fileName, fileName);
    // A document of 2.5 MiB is fed as 1, 1 and 0.5 MiB; substr() shortens the last piece, and
    // min() keeps its report at the document's size.
    for (std::size_t at = 0; at < document.size(); at += kPieceBytes) {
        parser.feed(document.substr(at, kPieceBytes));
        workbook::reportBytesRead(std::min(at + kPieceBytes, document.size()), document.size());
    }
    parser.finish();
}

std::unique_ptr<workbook::WorkbookFile> openXmlWorkbookFile(const std::filesystem::path& file,
                                                            XmlPassReader read) {
    // The file is read before readWithinMemory() is entered, which is why readFileBytes() turns
    // bad_alloc into a message itself.
    return openXmlWorkbookDocument(readFileBytes(file), file.filename().string(), std::move(read));
}

std::unique_ptr<workbook::WorkbookFile>
openXmlWorkbookDocument(std::string document, const std::string& displayName, XmlPassReader read) {
    return workbook::readWithinMemory(displayName, [&] {
        // Both arguments are moved away, so this lambda can do its work only once.
        return openXmlWorkbook(std::move(document), displayName, std::move(read));
    });
}

workbook::Workbook readXmlWorkbookBytes(std::string_view document, const std::string& displayName,
                                        XmlPassReader read) {
    return workbook::readWithinMemory(displayName, [&] {
        // The workbook owns its document, so the view is copied, inside the lambda so that the
        // copy's memory is covered too.
        return openXmlWorkbook(std::string(document), displayName, std::move(read))
            ->readFirstSheet();
    });
}

} // namespace pairsheet::formats::package
