/*
 * Checks which messages get a closing period in the error box, by running a table of texts through
 * errorBoxText.
 */
#include "messages/UserMessages.h"

#include <gtest/gtest.h>

namespace pairsheet {
namespace {

struct ErrorBoxCase {
    const char* message;
    const char* shown;
};

TEST(UserMessagesTest, ErrorBoxAppendsAPeriodOnlyAfterCharactersSortingAboveIt) {
    // The last character decides: "!" (0x21) and ")" (0x29) lie below the period (0x2E), "/"
    // (0x2F) just above. An empty message stays empty.
    const ErrorBoxCase cases[] = {
        {"'abc' ist kein gültiger Integerwert", "'abc' ist kein gültiger Integerwert."},
        {"Ungültiges Argument", "Ungültiges Argument."},
        {"schon mit Punkt.", "schon mit Punkt."},
        {"Ausruf!", "Ausruf!"},              // "!" sorts below "."
        {"Klammer)", "Klammer)"},            // ")" too
        {"Schrägstrich/", "Schrägstrich/."}, // "/" sorts above "."
        {"Zahl 7", "Zahl 7."},
        {"Datei ü", "Datei ü."}, // a non-ASCII last character
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message;
}

} // namespace
} // namespace pairsheet
