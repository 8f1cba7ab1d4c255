#include "app/SystemColors.h"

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
    // Qt's palette has no title-bar roles. The classic grey inactive caption reads at 3.9:1 on the
    // button face, where the paler blue-grey of later desktops gives only 1.41:1.
    return QColor(128, 128, 128);
}

QFont windowFont(int pixelSize) {
    // Liberation Sans (fonts-liberation2) has the widths the labels were laid out for: at 11 px the
    // two-line hints keep two lines of 12 px and the one-line texts stay within their boxes.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace pairsheet
