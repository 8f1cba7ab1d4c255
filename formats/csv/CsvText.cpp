#include "formats/csv/CsvText.h"

#include "workbook/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pairsheet::formats::csv {

using workbook::appendUtf8;
using workbook::decodeUtf8;
using workbook::isValidUtf8;

namespace {

// How much of a file the encoding and content checks look at: a file that starts as text is
// text, and huge files cost no extra pass.
constexpr std::size_t kSampleBytes = std::size_t{64} << 10;

void appendUtf8WithWindows1252Bytes(std::string_view bytes, std::string& out) {
    out.reserve(bytes.size() + bytes.size() / 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const workbook::Utf8Char ch = decodeUtf8(bytes.substr(i));
        if (ch.length == 0) {
            appendUtf8(out, workbook::windows1252(static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            out.append(bytes, i, ch.length);
            i += ch.length;
        }
    }
}

enum class ByteOrder { LittleEndian, BigEndian };

void appendUtf16(std::string_view bytes, ByteOrder order, std::string& out) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(order == ByteOrder::LittleEndian ? first | second << 8
                                                                          : first << 8 | second);
    }
    // A last odd byte is half a character.
    if (bytes.size() % 2 != 0)
        units += u'\uFFFD';
    out.reserve(bytes.size());
    workbook::appendUtf16AsUtf8(units, out);
}

// UTF-16 without a mark shows itself in Latin text: one byte of each pair is NUL, always the same
// one, and the other never is.
bool looksLikeUtf16(std::string_view bytes, ByteOrder order) {
    const std::size_t pairs = std::min(bytes.size(), kTextSampleBytes) / 2;
    if (pairs == 0)
        return false;
    const std::size_t zeroAt = order == ByteOrder::LittleEndian ? 1 : 0;
    std::size_t zeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        if (bytes[2 * i + (1 - zeroAt)] == '\0')
            return false;
        zeros += bytes[2 * i + zeroAt] == '\0' ? 1 : 0;
    }
    return zeros * 2 >= pairs;
}

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

bool hasBinarySignature(std::string_view bytes) {
    using namespace std::string_view_literals;
    static constexpr std::array kSignatures = {
        "\x89PNG\r\n\x1A\n"sv, // PNG
        "\xFF\xD8\xFF"sv,      // JPEG
        "GIF87a"sv,            // GIF
        "GIF89a"sv,            //
        "%PDF-"sv,             // PDF
        "\x7F"
        "ELF"sv,                // Linux programs and libraries
        "\x1F\x8B"sv,           // gzip
        "PK\x03\x04"sv,         // zip archives that are no workbook
        "PK\x05\x06"sv,         // an empty zip archive
        "7z\xBC\xAF\x27\x1C"sv, // 7-Zip
        "Rar!\x1A\x07"sv,       // RAR
        "\xFD"
        "7zXZ\x00"sv,                         // xz
        "\x28\xB5\x2F\xFD"sv,                 // zstd
        "II*\x00"sv,                          // TIFF
        "MM\x00*"sv,                          //
        "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, // OLE2 containers that are no workbook
    };
    return std::any_of(kSignatures.begin(), kSignatures.end(),
                       [&](std::string_view signature) { return startsWith(bytes, signature); });
}

} // namespace

std::string_view decodeCsvText(std::string_view bytes, std::string& storage) {
    if (startsWith(bytes, "\xFF\xFE")) {
        appendUtf16(bytes.substr(2), ByteOrder::LittleEndian, storage);
        return storage;
    }
    if (startsWith(bytes, "\xFE\xFF")) {
        appendUtf16(bytes.substr(2), ByteOrder::BigEndian, storage);
        return storage;
    }
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    else
        for (const ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian})
            if (looksLikeUtf16(bytes, order)) {
                appendUtf16(bytes, order, storage);
                return storage;
            }
    if (isValidUtf8(bytes))
        return bytes;
    appendUtf8WithWindows1252Bytes(bytes, storage);
    return storage;
}

bool isBinaryContent(std::string_view bytes, std::string_view text) {
    if (hasBinarySignature(bytes))
        return true;
    // Counted in bytes of the UTF-8 text: a control character is one byte there, a C1 control
    // (only an unassigned Windows-1252 byte gives one) is two.
    std::size_t controls = 0;
    const std::string_view sample = text.substr(0, kTextSampleBytes);
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const auto c = static_cast<unsigned char>(sample[i]);
        if (c == '\0')
            return true;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') ||
            (c == 0xC2 && i + 1 < sample.size() &&
             static_cast<unsigned char>(sample[i + 1]) <= 0x9F))
            ++controls;
    }
    // One odd byte in a small file is a damaged table, not a binary file.
    return controls > 1 && controls * 100 > sample.size();
}

} // namespace pairsheet::formats::csv
