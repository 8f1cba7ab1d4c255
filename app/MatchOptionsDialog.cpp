/*
 * Lets the user edit the matching options and the loading of error values. The constructor builds
 * the controls and fills them through setOptions(), and options() reads them back. The controls
 * themselves hold the state, so nothing reaches the caller's options unless it asks for options().
 * Both methods must cover the same fields: one left out of either would lose its value on the way
 * through the dialog.
 */
#include "app/MatchOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pairsheet {

MatchOptionsDialog::MatchOptionsDialog(const WindowOptions& options, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("matchOptionsDialog"));
    setWindowTitle(QStringLiteral("Vergleichsoptionen"));
    // The label texts contain umlauts and are read as UTF-8, while the object names are plain
    // ASCII, for which Latin-1 is enough.
    const auto check = [this](const char* name, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    ignoreCase_ = check("ignoreCaseCheck", "Groß-/Kleinschreibung ignorieren");
    ignoreSpace_ = check("ignoreSpaceCheck", "Leerzeichen ignorieren");
    umlauts_ = check("umlautsCheck", "Umlaute gleichsetzen (ä = ae, ß = ss)");
    wholeWords_ = check("wholeWordsCheck", "nur ganze Wörter");
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("modeBox"));
    // Each entry carries its mode as item data, so the order of kModes can change without changing
    // which mode an entry stands for.
    for (const MatchMode mode : kModes)
        mode_->addItem(modeText(mode), static_cast<int>(mode));

    errorValues_ = check("errorValuesCheck", "Fehlerwerte als Text laden");
    errorValues_->setToolTip(
        QStringLiteral("Zellen mit #NV, #DIV/0! usw. werden beim nächsten Laden als dieser Text "
                       "übernommen, statt das Laden abzubrechen."));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // The reset role triggers neither accepted nor rejected, so the dialog stays open and the
    // restored values can still be changed or cancelled.
    QPushButton* restore = buttons->addButton(QStringLiteral("Standard wiederherstellen"),
                                              QDialogButtonBox::ResetRole);
    restore->setObjectName(QStringLiteral("restoreDefaultsButton"));
    connect(restore, &QPushButton::clicked, this, [this] {
        // Empty braces give a default-constructed WindowOptions, so the defaults are defined there
        // and not repeated here.
        setOptions({});
        defaultsRestored_ = true;
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* box : {ignoreCase_, ignoreSpace_, umlauts_, wholeWords_})
        layout->addWidget(box);
    layout->addWidget(new QLabel(QStringLiteral("Paare bilden, wenn:"), this));
    layout->addWidget(mode_);
    layout->addWidget(errorValues_);
    layout->addWidget(buttons);
    // Keeps the dialog at the size its contents ask for; the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Comes last because it writes to all the controls, which have to exist by then.
    setOptions(options);
}

WindowOptions MatchOptionsDialog::options() const {
    WindowOptions options;
    options.match.ignoreCase = ignoreCase_->isChecked();
    options.match.ignoreSpace = ignoreSpace_->isChecked();
    options.match.umlauts = umlauts_->isChecked();
    options.match.wholeWords = wholeWords_->isChecked();
    // Reads the mode from the item data, not from the position in the box: the third entry need
    // not be the enum value 2.
    options.match.mode = static_cast<MatchMode>(mode_->currentData().toInt());
    options.errorValuesAsText = errorValues_->isChecked();
    return options;
}

void MatchOptionsDialog::setOptions(const WindowOptions& options) {
    ignoreCase_->setChecked(options.match.ignoreCase);
    ignoreSpace_->setChecked(options.match.ignoreSpace);
    umlauts_->setChecked(options.match.umlauts);
    wholeWords_->setChecked(options.match.wholeWords);
    // The reverse of the lookup in options(): finds the entry whose data is this mode. For a mode
    // not in the box findData() returns -1, which leaves no entry selected.
    mode_->setCurrentIndex(mode_->findData(static_cast<int>(options.match.mode)));
    errorValues_->setChecked(options.errorValuesAsText);
}

} // namespace pairsheet
