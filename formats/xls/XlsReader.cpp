/*
 * Opens .xls workbooks from a path, a descriptor or bytes in memory. The three ways in differ only
 * in how they make the libgsf input; readFromInput then extracts the workbook stream and builds an
 * XlsFile from it. The globals are parsed at that point, a worksheet only when it is asked for.
 * Opening runs inside readWithinMemory.
 */
#include "formats/xls/XlsReader.h"

#include "formats/package/GsfFileInput.h"
#include "formats/package/GsfSupport.h"
#include "formats/xls/BiffCellRecords.h"
#include "formats/xls/BiffGlobals.h"
#include "formats/xls/BiffRecordStream.h"
#include "formats/xls/Ole2WorkbookStream.h"
#include "workbook/ReadWithinMemory.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookFile.h"

#include <gsf/gsf.h>

#include <memory>

namespace pairsheet::formats::xls {

using formats::package::GsfPtr;
using workbook::Sheet;
using workbook::Workbook;
using workbook::WorkbookError;

namespace {

// An .xls file held open: its workbook stream stays in memory, with the globals read, and each
// worksheet's substream is parsed when its cells are asked for.
class XlsFile : public workbook::WorkbookFile {
public:
    // The sheet names are handed over in the order of globals_.worksheets, because parseSheet uses
    // its index on that same list.
    XlsFile(std::string stream, const std::string& displayName)
        : WorkbookFile(displayName), stream_(std::move(stream)), records_(stream_, displayName),
          globals_(readBiffGlobals(records_)) {
        std::vector<std::string> names;
        for (const BiffSheetEntry& entry : globals_.worksheets)
            names.push_back(entry.name);
        setSheets(std::move(names), globals_.activeWorksheet);
    }

protected:
    Sheet parseSheet(std::size_t index) override {
        return readBiffWorksheet(records_, globals_, globals_.worksheets.at(index));
    }

private:
    // The order of these members matters: they are initialised as declared, records_ reads from
    // stream_, and globals_ is read through records_.
    std::string stream_;
    BiffRecordStream records_; // reads stream_
    BiffGlobals globals_;
};

// The stream is copied out of the input, so the input may be closed as soon as this returns.
std::unique_ptr<workbook::WorkbookFile> readFromInput(GsfInput* input, const std::string& name) {
    return std::make_unique<XlsFile>(readWorkbookStream(input, name), name);
}

} // namespace

std::unique_ptr<workbook::WorkbookFile> openXls(const std::filesystem::path& file) {
    formats::package::initGsf();
    // Messages name the file without its directory.
    const std::string name = file.filename().string();
    return workbook::readWithinMemory(name, [&] {
        const GsfPtr<GsfInput> input = formats::package::openFileInput(file, name);
        return readFromInput(input.get(), name);
    });
}

// The opened file and its stream are released once the first sheet has been read.
Workbook readXls(const std::filesystem::path& file) {
    return openXls(file)->readFirstSheet();
}

std::unique_ptr<workbook::WorkbookFile> openXls(int fd, const std::string& displayName) {
    return workbook::readWithinMemory(displayName, [&] {
        const GsfPtr<GsfInput> input = formats::package::openDescriptorInput(fd, displayName);
        return readFromInput(input.get(), displayName);
    });
}

std::unique_ptr<workbook::WorkbookFile> openXlsBytes(std::string_view bytes,
                                                     const std::string& displayName) {
    formats::package::initGsf();
    return workbook::readWithinMemory(displayName, [&] {
        // FALSE leaves the bytes in the caller's ownership. They must stay valid only during this
        // call, since later parsing works on the copied stream.
        GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                                    static_cast<gsf_off_t>(bytes.size()), FALSE));
        if (!input)
            throw WorkbookError("Die Datei \"" + displayName + "\" ist leer.");
        return readFromInput(input.get(), displayName);
    });
}

Workbook readXlsBytes(std::string_view bytes, const std::string& displayName) {
    return openXlsBytes(bytes, displayName)->readFirstSheet();
}

// Compares the signature common to all OLE2 files, so a match does not prove that there is a
// workbook inside; readWorkbookStream finds that out. A head shorter than eight bytes gives false.
bool looksLikeXls(std::string_view head) {
    return head.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

} // namespace pairsheet::formats::xls
