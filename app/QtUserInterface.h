#pragma once

#include "UserInterface.h"

#include <QString>

namespace pairsheet {

// The user interface with Qt's dialogs. Boxes are modal to the active window.
class QtUserInterface : public UserInterface {
public:
    std::optional<std::string> openFileName() override;
    std::optional<std::string> saveFileName() override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;

private:
    QString lastOpenName_;
    QString lastSaveName_ = QStringLiteral("Result.xls");
};

} // namespace pairsheet
