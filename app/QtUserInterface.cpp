#include "QtUserInterface.h"

#include "UserMessages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pairsheet {

namespace {

// Every format the spreadsheet server reads and writes; the first one is the one the dialogs
// start with.
const QString kFileFilters = QStringLiteral("Exceltabellen (*.xls);;"
                                            "Excel-Arbeitsmappen (*.xlsx);;"
                                            "OpenDocument-Tabellen (*.ods);;"
                                            "CSV-Dateien (*.csv)");

QString applicationTitle() {
    return QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size());
}

std::optional<std::string> chosen(const QString& fileName, QString& last) {
    if (fileName.isEmpty())
        return std::nullopt;
    last = fileName;
    return fileName.toStdString();
}

} // namespace

std::optional<std::string> QtUserInterface::openFileName() {
    const QString fileName = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
                                                          lastOpenName_, kFileFilters);
    return chosen(fileName, lastOpenName_);
}

std::optional<std::string> QtUserInterface::saveFileName() {
    const QString fileName =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), lastSaveName_,
                                     kFileFilters, nullptr, QFileDialog::DontConfirmOverwrite);
    return chosen(fileName, lastSaveName_);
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

    box.adjustSize();
    box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
}

void QtUserInterface::showError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace pairsheet
