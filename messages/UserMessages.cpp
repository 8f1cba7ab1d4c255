#include "messages/UserMessages.h"

namespace pairsheet {

std::string errorBoxText(std::string_view message) {
    std::string text(message);
    // Compared as unsigned bytes: the last byte of any multi-byte UTF-8 character sorts above "."
    // just as the character itself does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace pairsheet
