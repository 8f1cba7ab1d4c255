#include "SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace pairsheet {

QColor buttonFaceColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

QColor windowTextColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

QColor inactiveCaptionColor() {
    // Qt's palette has no title-bar roles; this is the desktop's default inactive caption.
    return QColor(191, 205, 219);
}

QFont windowFont(int pixelSize) {
    QFont font;
    // Faces of about the same width first, so the laid-out labels keep their lines.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace pairsheet
