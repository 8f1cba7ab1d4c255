#include "app/QtUserInterface.h"

#include "app/MatchOptionsDialog.h"
#include "app/SystemColors.h"
#include "app/WindowSettings.h"
#include "messages/UserMessages.h"
#include "workbook/InputFormat.h"
#include "workbook/SaveFormat.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace pairsheet {

namespace {

// The open dialog lists every table the program reads at first, then each format on its own, in
// the order of the program's table of input formats.
QString openFilters() {
    QStringList filters{QString::fromStdString(workbook::allTablesFilter())};
    for (const workbook::InputFormatInfo& info : workbook::inputFormats())
        filters << QString::fromStdString(workbook::dialogFilter(info));
    return filters.join(QLatin1String(";;"));
}

// The formats a result is saved in, one extension each: the window's one sheet, then a sheet per
// section and a summary sheet, as pairsheet-match --layout sheets saves it.
const QStringList kSaveFilters = {
    QStringLiteral("Exceltabellen (*.xls)"),
    QStringLiteral("Excel-Arbeitsmappen (*.xlsx)"),
    QStringLiteral("OpenDocument-Tabellen (*.ods)"),
    QStringLiteral("CSV-Dateien (*.csv)"),
    QStringLiteral("Excel-Arbeitsmappe, ein Blatt je Abschnitt (*.xlsx)"),
    QStringLiteral("OpenDocument-Tabelle, ein Blatt je Abschnitt (*.ods)")};

bool isSheetPerSection(const QString& saveFilter) {
    return saveFilter.contains(QLatin1String("ein Blatt je Abschnitt"));
}

// ".xlsx" from "Excel-Arbeitsmappen (*.xlsx)".
QString extensionOf(const QString& saveFilter) {
    const qsizetype star = saveFilter.indexOf(QLatin1String("*."));
    return saveFilter.mid(star + 1).chopped(1);
}

// The save filter of the format fileName's extension names: the last one used when it names that
// extension, else the first one that does, else the first one.
QString saveFilterFor(const QString& fileName, const QString& lastUsed) {
    if (!lastUsed.isEmpty() && fileName.endsWith(extensionOf(lastUsed), Qt::CaseInsensitive))
        return lastUsed;
    for (const QString& filter : kSaveFilters)
        if (fileName.endsWith(extensionOf(filter), Qt::CaseInsensitive))
            return filter;
    return kSaveFilters.front();
}

// A typed extension of a save format decides the format; any other name is given the extension
// of the filter the user chose, so the file is what the filter promised.
QString withSaveExtension(const QString& fileName, const QString& selectedFilter) {
    if (workbook::saveFormatNamedBy(fileName.toStdString()))
        return fileName;
    return fileName + extensionOf(selectedFilter);
}

// A box speaks in the window's font and is wide enough for its whole title beside the title bar's
// icon and buttons, which the window manager would otherwise elide.
void dressLikeTheWindow(QDialog& box) {
    box.setFont(windowFont(11));
    const int titleBarHeight = box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle());
    const int iconAndButtons = 5 * titleBarHeight;
    // The boxes size themselves by their layouts; a spacer there keeps the width.
    auto* keepsWidth = new QSpacerItem(titleWidth + iconAndButtons, 0);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(keepsWidth, grid->rowCount(), 0, 1, grid->columnCount());
    else
        box.layout()->addItem(keepsWidth);
}

QString applicationTitle() {
    return QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size());
}

// "Ja" or "Nein"; "Nein" is the default and the answer to Esc.
bool saidYes(const QString& question) {
    QMessageBox box(QMessageBox::Question, applicationTitle(), question, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    dressLikeTheWindow(box);
    box.exec();
    return box.clickedButton() == yes;
}

// Asks before a save replaces fileName.
bool replaceConfirmed(const QString& fileName) {
    return saidYes(QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Möchten Sie sie "
                                  "ersetzen?")
                       .arg(QDir::toNativeSeparators(fileName)));
}

std::optional<std::string> chosen(const QString& fileName, QString& last) {
    if (fileName.isEmpty())
        return std::nullopt;
    last = fileName;
    return fileName.toStdString();
}

} // namespace

QtUserInterface::QtUserInterface(WindowSettings* settings) : settings_(settings) {
    QApplication::setFont(windowFont(11));
    if (!settings_)
        return;
    lastOpenName_ = settings_->openFolder();
    if (kSaveFilters.contains(settings_->saveFilter()))
        lastSaveFilter_ = settings_->saveFilter();
    // "Result" with the extension of the type used last, in the folder saved to last.
    const QString name =
        QStringLiteral("Result") +
        extensionOf(lastSaveFilter_.isEmpty() ? kSaveFilters.front() : lastSaveFilter_);
    const QString folder = settings_->saveFolder();
    lastSaveName_ = folder.isEmpty() ? name : QDir(folder).filePath(name);
}

std::optional<std::string> QtUserInterface::openFileName() {
    const QString filters = openFilters();
    QString allTables = filters.section(QLatin1String(";;"), 0, 0);
    const QString fileName = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
                                                          lastOpenName_, filters, &allTables);
    if (settings_ && !fileName.isEmpty())
        settings_->setOpenFolder(QFileInfo(fileName).absolutePath());
    return chosen(fileName, lastOpenName_);
}

std::optional<std::string> QtUserInterface::saveFileName() {
    QString proposal = lastSaveName_;
    for (;;) {
        QString filter = saveFilterFor(proposal, lastSaveFilter_);
        const QString typed = QFileDialog::getSaveFileName(
            QApplication::activeWindow(), QString(), proposal,
            kSaveFilters.join(QLatin1String(";;")), &filter, QFileDialog::DontConfirmOverwrite);
        if (typed.isEmpty())
            return std::nullopt;
        const QString fileName = withSaveExtension(typed, filter);
        if (!QFileInfo::exists(fileName) || replaceConfirmed(fileName)) {
            lastSaveFilter_ = filter;
            if (settings_) {
                settings_->setSaveFolder(QFileInfo(fileName).absolutePath());
                settings_->setSaveFilter(filter);
            }
            return chosen(fileName, lastSaveName_);
        }
        // "Nein" goes back to the dialog with the name, so the user can pick another one.
        proposal = fileName;
    }
}

bool QtUserInterface::sheetPerSectionChosen() const {
    return isSheetPerSection(lastSaveFilter_);
}

void QtUserInterface::showMessage(const std::string& text) {
    QDialog box(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint |
                                                  Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                  Qt::WindowCloseButtonHint);
    box.setWindowTitle(applicationTitle());
    box.setModal(true);

    auto* label = new QLabel(QString::fromStdString(text), &box);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Wrap only beyond half the screen; a shorter text stays on its lines.
    QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int halfScreen = screen->availableGeometry().width() / 2;
    int natural = 0;
    for (const QString& line : label->text().split('\n'))
        natural = std::max(natural, label->fontMetrics().horizontalAdvance(line));
    label->setMinimumWidth(std::min(natural + 1, halfScreen));
    label->setMaximumWidth(halfScreen);

    // Enter presses the default OK button; Esc rejects the dialog: both close it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(label);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dressLikeTheWindow(box);

    box.adjustSize();
    box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
}

void QtUserInterface::showError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    dressLikeTheWindow(box);
    box.exec();
}

bool QtUserInterface::askYesNo(const std::string& question) {
    return saidYes(QString::fromStdString(question));
}

std::optional<OptionsChoice> QtUserInterface::chooseOptions(const WindowOptions& current) {
    MatchOptionsDialog dialog(current, QApplication::activeWindow());
    dialog.setFont(windowFont(11));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return OptionsChoice{dialog.options(), dialog.defaultsRestored()};
}

} // namespace pairsheet
