/*
 * Takes the workbook stream out of an OLE2 container and returns it as one string. The directory
 * is checked first, then libgsf opens the container and its top-level children are searched by
 * name. When libgsf refuses the file, its first bytes decide which message the user gets. Failures
 * found here leave as a WorkbookError with the file's name in it.
 */
#include "formats/xls/Ole2WorkbookStream.h"

#include "formats/package/GsfSupport.h"
#include "formats/xls/Ole2DirectoryCheck.h"
#include "workbook/MessageText.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <string_view>

namespace pairsheet::formats::xls {

using formats::package::GErrorPtr;
using formats::package::GsfPtr;
using workbook::WorkbookError;

namespace {

// substr clips at the end, so bytes shorter than the prefix compare unequal and nothing is read
// past them.
bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// Explains why a file without an OLE2 container cannot be read.
[[noreturn]] void refuseNonOle(GsfInput* input, const std::string& name) {
    const gsf_off_t size = gsf_input_size(input);
    if (size == 0)
        throw WorkbookError("Die Datei \"" + name + "\" ist leer.");
    // At most eight bytes are fetched, fewer for a shorter file, because gsf_input_read fails when
    // it cannot deliver the full count.
    std::string head(static_cast<std::size_t>(std::min<gsf_off_t>(size, 8)), '\0');
    const bool gotHead =
        gsf_input_seek(input, 0, G_SEEK_SET) == FALSE &&
        gsf_input_read(input, head.size(), reinterpret_cast<guint8*>(head.data())) != nullptr;
    if (gotHead) {
        // Excel 2.x to 4.0 wrote bare BIFF streams without a container.
        if (startsWith(head, std::string_view("\x09\x00", 2)) ||
            startsWith(head, std::string_view("\x09\x02", 2)) ||
            startsWith(head, std::string_view("\x09\x04", 2)))
            throw WorkbookError(
                "Die Datei \"" + name +
                "\" ist in einem Excel-Format vor Excel 5.0 gespeichert, das nicht gelesen werden "
                "kann. Speichern Sie sie als Excel-97-2003-Arbeitsmappe (.xls) oder .xlsx.");
        // The container signature is there although libgsf refused the file, so it is reported as
        // damaged and not as a foreign format.
        if (startsWith(head, std::string_view("\xD0\xCF\x11\xE0", 4)))
            throw WorkbookError("Die Datei \"" + name +
                                "\" ist beschädigt: der Dateicontainer ist unlesbar.");
    }
    throw WorkbookError("Die Datei \"" + name + "\" ist keine Excel-Arbeitsmappe.");
}

} // namespace

std::string readWorkbookStream(GsfInput* input, const std::string& name) {
    // Must come before gsf_infile_msole_new, whose recursion over the directory is what the check
    // guards.
    checkOle2DirectoryDepth(input, name);
    GError* rawError = nullptr;
    GsfPtr<GsfInfile> container(gsf_infile_msole_new(input, &rawError));
    GErrorPtr error(rawError);
    if (!container)
        refuseNonOle(input, name);

    GsfPtr<GsfInput> stream;
    GsfPtr<GsfInput> oldStream;
    const int children = gsf_infile_num_children(container.get());
    for (int i = 0; i < children; ++i) {
        const char* childName = gsf_infile_name_by_index(container.get(), i);
        if (!childName)
            continue;
        // Ends the search at once, even if a workbook stream was already found among earlier
        // children.
        if (g_ascii_strcasecmp(childName, "EncryptedPackage") == 0)
            throw WorkbookError(workbook::passwordProtectedMessage(name));
        const bool isWorkbook = g_ascii_strcasecmp(childName, "Workbook") == 0;
        if (!isWorkbook && g_ascii_strcasecmp(childName, "Book") != 0)
            continue;
        // Each name has its own slot, so one "Workbook" beside one "Book" is accepted, while
        // "Book" and "BOOK" together count as a duplicate.
        GsfPtr<GsfInput>& found = isWorkbook ? stream : oldStream;
        // Two streams of one name: which of them the file's application reads is not known.
        if (found)
            throw WorkbookError("Die Datei \"" + name +
                                "\" ist beschädigt: der Dateicontainer "
                                "enthält den Teil \"" +
                                childName + "\" mehrfach, es ist nicht eindeutig, welcher gilt.");
        found.reset(gsf_infile_child_by_index(container.get(), i));
    }
    // "Workbook" wins over "Book" in whichever order the container lists them.
    if (!stream)
        stream = std::move(oldStream);
    if (!stream)
        throw WorkbookError("Die Datei \"" + name + "\" ist keine Excel-Arbeitsmappe.");

    // A stream cannot hold more than the file it is stored in.
    const gsf_off_t size = gsf_input_size(stream.get());
    // Checked before the buffer is allocated, since the size is only what the container claims: a
    // small file claiming gigabytes stops here.
    if (size < 0 || size > gsf_input_size(input))
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist beschädigt: der Dateicontainer ist unlesbar.");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A null result means that the full size could not be read. An empty stream skips the read and
    // gets its own message below.
    if (size > 0 &&
        !gsf_input_read(stream.get(), bytes.size(), reinterpret_cast<guint8*>(bytes.data())))
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist beschädigt: die Arbeitsmappe ist unvollständig.");
    if (bytes.empty())
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist beschädigt: die Arbeitsmappe ist leer.");
    return bytes;
}

} // namespace pairsheet::formats::xls
