/*
 * Supports late-bound calls by comparing names through folded copies, checking argument lists and
 * raising refusals as AutomationError. CallArgs trims its view once, on construction, so its
 * methods all see the same shortened list. Call expect before integer or indexing, since neither
 * checks the position.
 */
#include "server/DispatchSupport.h"

namespace pairsheet::server {

using automation::AutomationError;
using automation::Variant;

std::string foldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            folded += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // Ä Ö Ü are C3 84, C3 96, C3 9C in UTF-8; their lower-case forms are 0x20 higher.
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            folded += static_cast<char>(c);
            folded += static_cast<char>(next == 0x84 || next == 0x96 || next == 0x9C ? next + 0x20
                                                                                     : next);
            // The second byte is already written; without this step the loop would append it
            // again.
            ++i;
        } else {
            folded += static_cast<char>(c);
        }
    }
    return folded;
}

bool sameName(std::string_view a, std::string_view b) {
    // Folding keeps the byte count, so names of different sizes differ without building the
    // copies.
    return a.size() == b.size() && foldCase(a) == foldCase(b);
}

CallArgs::CallArgs(std::string_view member, std::span<const Variant> args)
    : member_(member), args_(args) {
    // Only the view shrinks, so the caller's arguments must outlive this object. An omitted
    // argument before a given one stays and keeps its position.
    while (!args_.empty() && args_.back().isMissing())
        args_ = args_.first(args_.size() - 1);
}

void CallArgs::expect(std::size_t min, std::size_t max) const {
    if (args_.size() < min || args_.size() > max)
        throw AutomationError(automation::kBadParamCount,
                              "Falsche Anzahl an Argumenten für \"" + member_ + "\"");
}

std::int32_t CallArgs::integer(std::size_t i) const {
    return args_[i].toInt32();
}

void throwUnknownMember(std::string_view member) {
    throw AutomationError(automation::kUnknownName,
                          "Unbekannter Name \"" + std::string(member) + "\"");
}

void throwRefusal(const std::string& description) {
    throw AutomationError(automation::kException, description);
}

} // namespace pairsheet::server
