#pragma once

#include <string>
#include <string_view>

namespace pairsheet {

// The application title: caption of the window and of every box, and the saved sheet's name.
inline constexpr std::string_view kApplicationTitle = "Morvalent Pairsheet";
// The refusal of "Starten" when a column field is empty or out of range.
inline constexpr std::string_view kColumnNotSelected = "Spalte nicht ausgewählt";
// The confirmation after a save that wrote the file.
inline constexpr std::string_view kSaveSucceeded = "Daten wurden erfolgreich gespeichert";

// The text of the standard error box for an error's message: the message with "." appended when
// its last character sorts above "." (so "abc" becomes "abc." while "abc." and "abc!" stay).
std::string errorBoxText(std::string_view message);

} // namespace pairsheet
