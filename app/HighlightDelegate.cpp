/*
 * Paints coloured grounds behind parts of a cell's text and then lets the normal delegate draw the
 * cell on top. markedParts() collects what the markers want for a cell, and paint() turns those
 * text positions into pixels. Markers are called during painting, so they must be quick, and a
 * change in what they return shows only after the view is repainted.
 */
#include "app/HighlightDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace pairsheet {

void HighlightDelegate::addMarker(QColor colour, Marker marker) {
    markers_.append({colour, std::move(marker)});
}

QList<std::pair<QColor, HighlightDelegate::Parts>>
HighlightDelegate::markedParts(const QModelIndex& index) const {
    QList<std::pair<QColor, Parts>> marked;
    if (markers_.isEmpty())
        return marked;
    // Markers get the cell's display text, and their positions count characters in it. Cells
    // without text are skipped, so a marker need not handle an empty one.
    const QString text = index.data().toString();
    if (text.isEmpty())
        return marked;
    for (const auto& [colour, marker] : markers_) {
        Parts parts = marker(index, text);
        if (!parts.isEmpty())
            marked.append({colour, std::move(parts)});
    }
    return marked;
}

void HighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QList<std::pair<QColor, Parts>> marked = markedParts(index);
    if (!marked.isEmpty()) {
        // The option passed in is const and has no text yet; initStyleOption() fills the copy with
        // the cell's text and font, which the measuring below needs.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        // Where the style puts the text: inside the text rectangle, after its margin.
        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        // Qt's common style sets item text in by the focus frame margin plus one pixel; without
        // the same offset the grounds would sit left of their letters.
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        const QFontMetrics metrics(item.font);
        painter->save();
        painter->setClipRect(option.rect);
        for (const auto& [colour, parts] : marked) {
            for (const auto& [position, length] : parts) {
                // For the part (2, 3) of "abcdef" the ground starts after the width of "ab" and is
                // as wide as "cde".
                const int left =
                    textRect.left() + margin + metrics.horizontalAdvance(item.text.left(position));
                const int width = metrics.horizontalAdvance(item.text.mid(position, length));
                painter->fillRect(
                    QRect(left, option.rect.top() + 1, width, option.rect.height() - 2), colour);
            }
        }
        // Takes back the clipping, which would otherwise carry over to whatever the painter draws
        // next.
        painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
}

} // namespace pairsheet
