/*
 * Keeps a status text readable in little room: the label elides its text afresh at each paint,
 * while fitStatusLabel limits the width and moves the full text to the tooltip.
 */
#include "app/StatusLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace pairsheet {

namespace {

// Marks a tooltip that shows a cut text, so a tooltip with other news (the loaded file) stays.
const char* const kTooltipShowsCutText = "tooltipShowsCutText";

} // namespace

QString StatusLabel::shownText() const {
    return fontMetrics().elidedText(text(), elideMode_, contentsRect().width());
}

void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

void fitStatusLabel(QLabel* status) {
    // The label needs a parent. At x = 300 in a 400 px parent, a text wanting 130 px gets 100 and
    // a tooltip.
    const int roomToEdge = status->parentWidget()->width() - status->x();
    const int wanted = status->sizeHint().width();
    status->resize(std::min(wanted, roomToEdge), status->height());
    const bool cut = wanted > roomToEdge;
    if (cut)
        status->setToolTip(status->text());
    else if (status->property(kTooltipShowsCutText).toBool())
        status->setToolTip(QString());
    // Set last, because the branch above needs the previous call's value.
    status->setProperty(kTooltipShowsCutText, cut);
}

} // namespace pairsheet
