#include "CodepageDecoder.h"

#include "Utf16.h"

#include <iconv.h>

#include <cerrno>

#include <memory>

namespace pairsheet::format_xls {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openToUtf8(const std::string& from) {
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return IconvHandle(cd);
}

std::string iconvNameOf(std::uint16_t codepage, bool& doubleByte) {
    doubleByte = false;
    switch (codepage) {
    case 367: return "ASCII";
    case 932: doubleByte = true; return "CP932";
    case 936: doubleByte = true; return "GBK";
    case 949: doubleByte = true; return "CP949";
    case 950: doubleByte = true; return "BIG5";
    case 1361: doubleByte = true; return "JOHAB";
    case 10000:
    case 32768: return "MACINTOSH";
    case 32769: return "CP1252";
    default: return "CP" + std::to_string(codepage);
    }
}

// Converts with iconv, replacing every sequence it rejects by U+FFFD. Returns false when the
// conversion could not be started at all.
bool convert(const IconvHandle& handle, std::string_view bytes, std::string& out) {
    auto cd = static_cast<iconv_t>(handle.get());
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
            if (errno == E2BIG)
                continue;
            // An undefined or cut-off byte: replace it and go on behind it.
            appendCodePoint(0xFFFD, out);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

} // namespace

CodepageDecoder::CodepageDecoder(std::uint16_t codepage) {
    iconvName_ = iconvNameOf(codepage, doubleByte_);
    IconvHandle handle = openToUtf8(iconvName_);
    if (!handle) {
        iconvName_ = "CP1252";
        doubleByte_ = false;
        handle = openToUtf8(iconvName_);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (byte < 0x80) {
            table_[byte] = std::string(1, c);
            continue;
        }
        if (doubleByte_)
            appendCodePoint(0xFFFD, table_[byte]);
        else if (handle)
            convert(handle, std::string_view(&c, 1), table_[byte]);
        else
            appendCodePoint(static_cast<char32_t>(byte), table_[byte]);
    }
}

std::string CodepageDecoder::decode(std::string_view bytes) const {
    std::string out;
    if (doubleByte_) {
        IconvHandle handle = openToUtf8(iconvName_);
        if (handle && convert(handle, bytes, out))
            return out;
    }
    out.reserve(bytes.size());
    for (char c : bytes)
        out += table_[static_cast<unsigned char>(c)];
    return out;
}

} // namespace pairsheet::format_xls
