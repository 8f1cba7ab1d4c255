/*
 * Decodes 8-bit text to UTF-8 in one of two ways, settled when the decoder is constructed. For a
 * single-byte code page, each of the 256 byte values is converted once into table_ and iconv is
 * then no longer needed. For a multi-byte one the iconv handle is kept and decode runs whole texts
 * through it.
 */
#include "formats/xls/CodepageDecoder.h"

#include "workbook/Utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace pairsheet::formats::xls {

namespace {

std::shared_ptr<void> openToUtf8(const std::string& from) {
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    // iconv_open reports failure as -1, not as null; it becomes an empty pointer here so that the
    // constructor can simply test for it.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return std::shared_ptr<void>(cd,
                                 [](void* handle) { iconv_close(static_cast<iconv_t>(handle)); });
}

std::string iconvNameOf(std::uint16_t codepage, bool& multiByte) {
    multiByte = true;
    switch (codepage) {
    case 932:
        return "CP932";
    case 936:
        return "GBK";
    case 949:
        return "CP949";
    case 950:
        return "BIG5";
    case 1200:
        return "UTF-16LE";
    case 1361:
        return "JOHAB";
    default:
        break;
    }
    multiByte = false;
    switch (codepage) {
    case 367:
        return "ASCII";
    case 10000:
    case 32768:
        return "MACINTOSH";
    case 32769:
        return "CP1252";
    default:
        return "CP" + std::to_string(codepage);
    }
}

// Converts with iconv, replacing every sequence it rejects by U+FFFD and going on behind it.
void convert(void* handle, std::string_view bytes, std::string& out) {
    auto cd = static_cast<iconv_t>(handle);
    // The handle serves many texts, so any shift state left by the previous one is cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string buffer(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result == static_cast<std::size_t>(-1)) {
            // E2BIG only means the buffer is full: its content has been appended and `in` has
            // moved on, so the loop resumes with an empty buffer. Other errors, including a
            // sequence cut off at the end of the text, cost one byte and give one U+FFFD.
            if (errno == E2BIG)
                continue;
            workbook::appendUtf8(out, 0xFFFD);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Code pages 1255 and 1258 hold a base letter back in case a combining mark follows.
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
}

} // namespace

CodepageDecoder::CodepageDecoder(std::uint16_t codepage) {
    bool multiByte = false;
    std::string name = iconvNameOf(codepage, multiByte);
    std::shared_ptr<void> handle = openToUtf8(name);
    if (!handle) {
        multiByte = false;
        handle = openToUtf8("CP1252");
    }
    // The lower half maps to itself without asking iconv. The mixed texts of code page 1200 rely
    // on this half too, so it is filled before the early return.
    for (int byte = 0; byte < 0x80; ++byte)
        table_[byte] = std::string(1, static_cast<char>(byte));
    if (multiByte) {
        asciiOrUtf16_ = codepage == 1200;
        multiByte_ = std::move(handle);
        return;
    }
    // If not even CP1252 could be opened, a byte stands for the code point of the same number:
    // 0xE9 becomes U+00E9.
    for (int byte = 0x80; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (handle)
            convert(handle.get(), std::string_view(&c, 1), table_[byte]);
        else
            workbook::appendUtf8(table_[byte], static_cast<char32_t>(byte));
    }
}

std::string CodepageDecoder::decode(std::string_view bytes) const {
    std::string out;
    // Zero does not count as ASCII, which is what tells the two forms under code page 1200 apart:
    // 41 42 is read as "AB" through the table, while 41 00 goes to iconv as the UTF-16 letter "A".
    const auto isAscii = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0 && byte < 0x80;
    };
    if (multiByte_ && !(asciiOrUtf16_ && std::all_of(bytes.begin(), bytes.end(), isAscii))) {
        convert(multiByte_.get(), bytes, out);
        return out;
    }
    out.reserve(bytes.size());
    for (char c : bytes)
        out += table_[static_cast<unsigned char>(c)];
    return out;
}

} // namespace pairsheet::formats::xls
