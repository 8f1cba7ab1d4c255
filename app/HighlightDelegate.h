// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

namespace pairsheet {

// Draws cells as usual, with parts of their text on a coloured ground: each marker names the
// parts of a cell's text it wants marked, as (position, length) in the text. Only the cells
// that are drawn are asked, so marking costs nothing beyond the visible part of a grid.
class HighlightDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using Parts = QList<std::pair<qsizetype, qsizetype>>;
    using Marker = std::function<Parts(const QModelIndex& index, const QString& text)>;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Adds a marker; later markers are drawn over earlier ones.
    void addMarker(QColor colour, Marker marker);
    // The parts every marker wants marked in the cell, marker by marker.
    QList<std::pair<QColor, Parts>> markedParts(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QList<std::pair<QColor, Marker>> markers_;
};

} // namespace pairsheet
