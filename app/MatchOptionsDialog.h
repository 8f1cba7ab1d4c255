// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "app/WindowOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace pairsheet {

// The small dialog behind "Vergleichsoptionen…": one box per option, the mode, and
// "Standard wiederherstellen", which turns everything off.
class MatchOptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit MatchOptionsDialog(const WindowOptions& options, QWidget* parent = nullptr);

    WindowOptions options() const;
    void setOptions(const WindowOptions& options);
    // Whether "Standard wiederherstellen" was pressed since the dialog opened.
    bool defaultsRestored() const { return defaultsRestored_; }

private:
    QCheckBox* ignoreCase_;
    QCheckBox* ignoreSpace_;
    QCheckBox* umlauts_;
    QCheckBox* wholeWords_;
    QComboBox* mode_;
    QCheckBox* errorValues_;
    bool defaultsRestored_ = false;
};

} // namespace pairsheet
