// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "app/WindowOptions.h"

#include <optional>
#include <string>

namespace pairsheet {

// The modal parts of the window: file dialogs and the two boxes. The window talks to them only
// through this interface, so tests can answer them without a dialog. Texts and names are UTF-8.
// What the "Vergleichsoptionen" dialog was left with.
struct OptionsChoice {
    WindowOptions options;
    // "Standard wiederherstellen" was pressed: the remembered settings go as well.
    bool defaultsRestored = false;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The file-open dialog; nothing when the user cancels. It opens with the name chosen last and
    // lists every readable table first.
    virtual std::optional<std::string> openFileName() = 0;
    // The file-save dialog; nothing when the user cancels. It proposes "Result.xls" at first and
    // the name chosen last afterwards. A name without the extension of a save format gets the one
    // of the chosen filter; an existing file is replaced only after the user said "Ja".
    virtual std::optional<std::string> saveFileName() = 0;
    // Whether the type chosen in the last save dialog lays the result out as a sheet per section
    // with a summary sheet, rather than on one sheet.
    virtual bool sheetPerSectionChosen() const = 0;
    // The message box: application title, no icon, one OK button; returns when it is closed.
    virtual void showMessage(const std::string& text) = 0;
    // The standard error box: application title, stop icon, OK button.
    virtual void showError(const std::string& text) = 0;
    // A question box: application title, "Ja" and "Nein", "Nein" the default and the answer to
    // Esc. True when the user said "Ja".
    virtual bool askYesNo(const std::string& question) = 0;
    // The "Vergleichsoptionen" dialog, opened with current; nothing when the user cancels.
    virtual std::optional<OptionsChoice> chooseOptions(const WindowOptions& current) = 0;
};

} // namespace pairsheet
