// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "app/UserInterface.h"

#include <QString>

namespace pairsheet {

// The user interface with Qt's dialogs. Boxes are modal to the active window.
class QtUserInterface : public UserInterface {
public:
    // Makes the window's font the application's, so Qt's own file dialogs speak in it as well.
    QtUserInterface();

    std::optional<std::string> openFileName() override;
    std::optional<std::string> saveFileName() override;
    bool sheetPerSectionChosen() const override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& question) override;
    std::optional<OptionsChoice> chooseOptions(const WindowOptions& current) override;

private:
    QString lastOpenName_;
    QString lastSaveName_ = QStringLiteral("Result.xls");
    QString lastSaveFilter_;
};

} // namespace pairsheet
