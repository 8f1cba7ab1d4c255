// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "app/UserInterface.h"

#include <QString>

namespace pairsheet {

class WindowSettings;

// The user interface with Qt's dialogs. Boxes are modal to the active window.
class QtUserInterface : public UserInterface {
public:
    // Makes the window's font the application's, so Qt's own file dialogs speak in it as well.
    // With settings, the dialogs start in the folders and with the save type used last, also
    // in an earlier run of the program, and remember them there.
    explicit QtUserInterface(WindowSettings* settings = nullptr);

    std::optional<std::string> openFileName() override;
    std::optional<std::string> saveFileName() override;
    bool sheetPerSectionChosen() const override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& question) override;
    std::optional<OptionsChoice> chooseOptions(const WindowOptions& current) override;

private:
    WindowSettings* settings_;
    QString lastOpenName_;
    QString lastSaveName_ = QStringLiteral("Result.xls");
    QString lastSaveFilter_;
};

} // namespace pairsheet
