/*
 * Turns the bytes of an HTML file into UTF-8 in up to three attempts. Unless a byte-order mark is
 * present, the charset declared in a meta tag picks the way: labels of the Windows-1252 family are
 * converted directly, other labels go through iconv, and what is left goes to the CSV decoder. A
 * failed attempt leaves the input untouched, so the next one starts again from the same bytes.
 */
#include "formats/html/HtmlCharset.h"

#include "formats/csv/CsvText.h"
#include "workbook/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include <iconv.h>

namespace pairsheet::formats::html {

namespace {

// Browsers look for the declaration in the first 1024 bytes; exports put long styles first.
constexpr std::size_t kPrescanBytes = std::size_t{64} << 10;

// The cast to unsigned char matters: a byte from 0x80 up could otherwise reach tolower as a
// negative value, which is undefined.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isOneOf(const std::string& label, std::initializer_list<std::string_view> labels) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The text through iconv; nothing when iconv does not know the encoding or the text is not in it.
bool convertWithIconv(std::string_view bytes, const std::string& charset, std::string& out) {
    const iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::array<char, 1 << 14> buffer{};
    char* in = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    bool ok = true;
    // Each pass fills at most the 16 KiB buffer. E2BIG only means that the buffer is full, so the
    // loop goes on from where iconv left in and left; an invalid or cut-off sequence ends it with
    // false, and out then keeps the part converted so far.
    while (left > 0) {
        char* to = buffer.data();
        std::size_t room = buffer.size();
        const std::size_t done = ::iconv(cd, &in, &left, &to, &room);
        out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    ::iconv_close(cd);
    return ok;
}

} // namespace

std::string declaredCharset(std::string_view bytes) {
    const std::string head = lowerCase(bytes.substr(0, kPrescanBytes));
    for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
         meta = head.find("<meta", meta + 5)) {
        // A tag that is not closed within the sample reaches to the sample's end.
        const std::size_t end = std::min(head.find('>', meta), head.size());
        const std::string_view tag = std::string_view(head).substr(meta, end - meta);
        const std::size_t charset = tag.find("charset");
        if (charset == std::string_view::npos)
            continue;
        // Skips the 7 letters of "charset", then the equals sign, quotes and blanks. From
        // content="text/html; charset=ISO-8859-1" this yields iso-8859-1, ending at the closing
        // quote. An empty label moves the search on to the next meta tag.
        std::size_t at = charset + 7;
        while (at < tag.size() && (std::isspace(static_cast<unsigned char>(tag[at])) ||
                                   tag[at] == '=' || tag[at] == '"' || tag[at] == '\''))
            ++at;
        std::size_t labelEnd = at;
        while (labelEnd < tag.size() &&
               (std::isalnum(static_cast<unsigned char>(tag[labelEnd])) || tag[labelEnd] == '-' ||
                tag[labelEnd] == '_' || tag[labelEnd] == '.' || tag[labelEnd] == ':'))
            ++labelEnd;
        if (labelEnd > at)
            return std::string(tag.substr(at, labelEnd - at));
    }
    return {};
}

std::string htmlAsUtf8(std::string_view bytes) {
    std::string text;
    const bool byteOrderMark = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
                               bytes.starts_with("\xFE\xFF");
    // With a byte-order mark the label stays empty, which skips both conversions below and leaves
    // the mark to decodeCsvText.
    const std::string charset = byteOrderMark ? std::string() : declaredCharset(bytes);
    if (isOneOf(charset, {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "latin1",
                          "l1", "us-ascii", "ascii"})) {
        workbook::appendWindows1252AsUtf8(bytes, text);
        return text;
    }
    // A declaration of UTF-16 in a file read as bytes cannot be true; browsers read it as UTF-8.
    if (!charset.empty() && charset != "utf-8" && charset != "utf8" &&
        !charset.starts_with("utf-16") && convertWithIconv(bytes, charset, text))
        return text;
    // A failed iconv run may have left half a text here.
    text.clear();
    const std::string_view decoded = csv::decodeCsvText(bytes, text);
    return decoded.data() == text.data() ? text : std::string(decoded);
}

} // namespace pairsheet::formats::html
