#include "app/Pictures.h"
#include "app/QtUserInterface.h"
#include "app/TForm1.h"
#include "app/WindowSettings.h"
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "exchange/LoadTable.h"
#include "messages/UserMessages.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <filesystem>

int main(int argc, char* argv[]) {
    // The automation runtime outlives the window and every server object it created.
    pairsheet::automation::AutomationRuntime automation;

    QApplication application(argc, argv);
    const QString title =
        QString::fromUtf8(pairsheet::kApplicationTitle.data(), pairsheet::kApplicationTitle.size());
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
    // A signal that ends the program (Ctrl+C or a closed terminal it was started from) ends a
    // save in progress as a cancel does: no unfinished file is left behind.
    pairsheet::automation::endServersOnTerminationSignals();

    pairsheet::WindowSettings settings(pairsheet::WindowSettings::defaultFileName());
    pairsheet::QtUserInterface userInterface(&settings);
    pairsheet::TForm1 Form1(userInterface);
    Form1.rememberIn(settings);
    Form1.show();
    // A file named on the command line (an "open with" from the desktop) is table 1; it loads
    // once the window is up, so its errors and waiting show over the window.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        QTimer::singleShot(0, &Form1, [&Form1, fileName = arguments.at(1).toStdString()] {
            Form1.loadFirstTable(fileName);
        });
    return application.exec();
}
