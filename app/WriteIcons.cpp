// Writes the application icon at each of its sizes into a hicolor icon theme folder:
//   pairsheet-write-icons FOLDER   gives FOLDER/16x16/apps/pairsheet.png and so on.
#include "app/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: pairsheet-write-icons ORDNER\n");
        return 2;
    }
    const QIcon icon = pairsheet::applicationIcon();
    for (const QSize& size : icon.availableSizes()) {
        const QString folder = QStringLiteral("%1/%2x%3/apps")
                                   .arg(QString::fromLocal8Bit(argv[1]))
                                   .arg(size.width())
                                   .arg(size.height());
        const QString file = folder + QStringLiteral("/pairsheet.png");
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "Die Datei \"%s\" kann nicht geschrieben werden.\n",
                         qPrintable(file));
            return 1;
        }
    }
    return 0;
}
