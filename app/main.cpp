#include "Dispatch.h"
#include "LoadTable.h"
#include "Pictures.h"
#include "QtUserInterface.h"
#include "TForm1.h"
#include "UserMessages.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <filesystem>

int main(int argc, char* argv[]) {
    // The automation runtime outlives the window and every server object it created.
    pairsheet::automation::AutomationRuntime automation;

    QApplication application(argc, argv);
    const QString title = QString::fromUtf8(pairsheet::kApplicationTitle.data(),
                                            pairsheet::kApplicationTitle.size());
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    QApplication::setApplicationVersion(QStringLiteral(PAIRSHEET_VERSION));
    QApplication::setWindowIcon(pairsheet::applicationIcon());

    // Qt's own texts in the dialogs ("Abbrechen", "Dateiname:") speak German like the window.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_de"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    pairsheet::registerSpreadsheetServer(
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));

    pairsheet::QtUserInterface userInterface;
    pairsheet::TForm1 Form1(userInterface);
    Form1.show();
    return application.exec();
}
