#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pairsheet::formats::package {

// The first element of a markup file (XML or HTML), as its first bytes show it: the content tests
// of the markup formats tell their files apart by it.
struct MarkupRoot {
    std::string name;     // as written, with its prefix: "office:document", "Workbook", "HTML"
    std::string startTag; // the start tag's text after the name, up to its ">" or the head's end
    bool htmlDoctype = false; // a <!DOCTYPE html ...> came before it
    // The name after its prefix, compared without regard to case.
    bool localNameIs(std::string_view local) const;
};

// The root element of the markup that head starts with, after a byte-order mark, white space, an
// XML declaration, processing instructions, comments and a DOCTYPE; nothing when head does not
// start as markup; a root with an empty name when the prologue does not end within head. UTF-16
// text (by its byte-order mark, or a first "<" next to a NUL byte) is read as well, as far as the
// names are ASCII.
std::optional<MarkupRoot> markupRoot(std::string_view head);

} // namespace pairsheet::formats::package
