/*
 * Finds the root element in the first bytes of a markup file without a full XML parse.
 * markupRoot() first turns the head into single bytes, then skips the prologue item by item, and
 * finally cuts the root's name and the rest of its start tag out of what follows. The result holds
 * copies, so it does not depend on the caller's buffer.
 */
#include "formats/package/MarkupHead.h"

#include <algorithm>
#include <cctype>

namespace pairsheet::formats::package {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The head as single bytes: UTF-16 code units outside ASCII become "?", which no name or markup
// character is.
std::string asSingleBytes(std::string_view head) {
    bool littleEndian = false;
    if (startsWith(head, "\xFF\xFE") || startsWith(head, std::string_view("<\0", 2))) {
        littleEndian = true;
    } else if (!startsWith(head, "\xFE\xFF") && !startsWith(head, std::string_view("\0<", 2))) {
        if (startsWith(head, "\xEF\xBB\xBF"))
            head.remove_prefix(3);
        return std::string(head);
    }
    std::string bytes;
    // Two bytes make one character: 3C 00 in little-endian order gives "<", while E4 00 gives "?".
    // An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
        const auto low = static_cast<unsigned char>(head[littleEndian ? i : i + 1]);
        const auto high = static_cast<unsigned char>(head[littleEndian ? i + 1 : i]);
        bytes += high == 0 && low < 0x80 ? static_cast<char>(low) : '?';
    }
    if (startsWith(bytes, "?"))
        bytes.erase(0, 1); // the byte-order mark
    return bytes;
}

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':';
}

bool isNameChar(char c) {
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

} // namespace

bool MarkupRoot::localNameIs(std::string_view local) const {
    // Without a colon the whole name counts as local; "office:document" is compared as "document".
    const std::size_t colon = name.rfind(':');
    return equalNoCase(colon == std::string::npos ? std::string_view(name)
                                                  : std::string_view(name).substr(colon + 1),
                       local);
}

std::optional<MarkupRoot> markupRoot(std::string_view head) {
    const std::string bytes = asSingleBytes(head);
    const std::string_view text = bytes;
    bool htmlDoctype = false;
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        const std::string_view rest = text.substr(at);
        // The comment test must precede the plain "<!" test, which matches comments too and would
        // end them at the first ">" inside.
        std::string_view end;
        if (startsWith(rest, "<?"))
            end = "?>";
        else if (startsWith(rest, "<!--"))
            end = "-->";
        else if (startsWith(rest, "<!"))
            end = ">";
        else
            break;
        // Only a DOCTYPE sets the flag, so a comment between it and the root leaves it as it is.
        if (rest.size() > 9 && equalNoCase(rest.substr(0, 9), "<!doctype"))
            htmlDoctype = equalNoCase(rest.substr(9, 5), " html");
        // Markup whose prologue outlasts the head is still markup, of no format the head shows.
        const std::size_t close = rest.find(end, 2);
        if (close == std::string_view::npos)
            return MarkupRoot{{}, {}, htmlDoctype};
        // For "<?xml?>" close is 5 and the end mark has 2 characters, so the scan moves on by 7.
        at += close + end.size();
    }
    const std::string_view rest = text.substr(at);
    if (rest.size() < 2 || rest[0] != '<' || !isNameStart(rest[1]))
        return std::nullopt;
    std::size_t nameEnd = 1;
    while (nameEnd < rest.size() && isNameChar(rest[nameEnd]))
        ++nameEnd;
    // Text such as "<a@b>" is refused here, but a name cut off by the end of the head is accepted.
    if (nameEnd < rest.size() && !std::isspace(static_cast<unsigned char>(rest[nameEnd])) &&
        rest[nameEnd] != '>' && rest[nameEnd] != '/')
        return std::nullopt;
    // A missing ">" gives npos, which min() turns into the end of the head. For <html lang="de">
    // nameEnd is 5 and tagEnd 15, which leaves lang="de" with its leading space.
    const std::size_t tagEnd = std::min(rest.find('>', nameEnd), rest.size());
    return MarkupRoot{std::string(rest.substr(1, nameEnd - 1)),
                      std::string(rest.substr(nameEnd, tagEnd - nameEnd)), htmlDoctype};
}

} // namespace pairsheet::formats::package
