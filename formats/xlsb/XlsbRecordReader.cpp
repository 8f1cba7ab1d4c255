#include "formats/xlsb/XlsbRecordReader.h"

#include <string_view>

namespace pairsheet::formats::xlsb {

namespace {

// Splits the pieces of a part into records. A record that a piece ends inside waits for the
// next piece; only that unfinished record is kept, however large the part.
class RecordSplitter {
public:
    RecordSplitter(XlsbRecordHandler& handler, const xlsx::XlsxBook& book, const std::string& part)
        : handler_(handler), book_(book), part_(part) {}

    void feed(std::string_view piece) {
        if (pending_.empty()) {
            pending_.assign(piece.substr(split(piece)));
            return;
        }
        pending_.append(piece);
        pending_.erase(0, split(pending_));
    }

    void finish() const {
        if (!pending_.empty())
            damaged("der Teil \"" + part_ + "\" endet mitten in einem Datensatz");
    }

private:
    [[noreturn]] void damaged(const std::string& detail) const { book_.damaged(detail); }

    // Hands over every whole record at the start of bytes; returns the bytes they took.
    std::size_t split(std::string_view bytes) {
        std::size_t done = 0;
        for (;;) {
            std::size_t at = done;
            std::uint16_t type = 0;
            std::uint32_t size = 0;
            if (!header(bytes, at, type, size) || size > bytes.size() - at)
                return done;
            try {
                handler_.record(type, XlsbFields(bytes.substr(at, size)));
            } catch (const XlsbFields::Short&) {
                damaged("der Teil \"" + part_ + "\" enthält einen zu kurzen Datensatz (Typ " +
                        std::to_string(type) + ")");
            }
            done = at + size;
        }
    }

    // Reads a record's type and size from at; false when bytes end inside them.
    bool header(std::string_view bytes, std::size_t& at, std::uint16_t& type,
                std::uint32_t& size) const {
        const auto byte = [&](std::uint8_t& b) {
            if (at >= bytes.size())
                return false;
            b = static_cast<std::uint8_t>(bytes[at++]);
            return true;
        };
        std::uint8_t b = 0;
        if (!byte(b))
            return false;
        type = b & 0x7F;
        if (b & 0x80) {
            if (!byte(b))
                return false;
            if (b & 0x80)
                damaged("der Teil \"" + part_ + "\" enthält einen ungültigen Datensatztyp");
            type = static_cast<std::uint16_t>(type | (b & 0x7F) << 7);
        }
        size = 0;
        for (int shift = 0;; shift += 7) {
            if (!byte(b))
                return false;
            size |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
            if (shift == 21)
                damaged("der Teil \"" + part_ + "\" enthält eine ungültige Datensatzlänge");
        }
    }

    XlsbRecordHandler& handler_;
    const xlsx::XlsxBook& book_;
    const std::string& part_;
    std::string pending_;
};

} // namespace

void readRecords(formats::package::ZipPackage& package, const std::string& part,
                 XlsbRecordHandler& handler, const xlsx::XlsxBook& book) {
    RecordSplitter splitter(handler, book, part);
    package.readChunks(part, [&](std::string_view piece) { splitter.feed(piece); });
    splitter.finish();
}

} // namespace pairsheet::formats::xlsb
