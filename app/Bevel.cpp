/*
 * Draws a two-pixel groove across the widget's full width, a dark row above a light one, in
 * palette colours.
 */
#include "app/Bevel.h"

#include <QPainter>

namespace pairsheet {

Bevel::Bevel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Both end points are drawn, so the last column is width() - 1.
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
}

} // namespace pairsheet
