#include "messages/UserMessages.h"

#include <gtest/gtest.h>

namespace pairsheet {
namespace {

struct ErrorBoxCase {
    const char* message;
    const char* shown;
};

TEST(UserMessagesTest, ErrorBoxAppendsAPeriodOnlyAfterCharactersSortingAboveIt) {
    const ErrorBoxCase cases[] = {
        {"'abc' ist kein g\xC3\xBCltiger Integerwert",
         "'abc' ist kein g\xC3\xBCltiger Integerwert."},
        {"Ung\xC3\xBCltiges Argument", "Ung\xC3\xBCltiges Argument."},
        {"schon mit Punkt.", "schon mit Punkt."},
        {"Ausruf!", "Ausruf!"},                            // "!" sorts below "."
        {"Klammer)", "Klammer)"},                          // ")" too
        {"Schr\xC3\xA4gstrich/", "Schr\xC3\xA4gstrich/."}, // "/" sorts above "."
        {"Zahl 7", "Zahl 7."},
        {"Datei \xC3\xBC", "Datei \xC3\xBC."}, // a non-ASCII last character
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message;
}

} // namespace
} // namespace pairsheet
