// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QLabel>

namespace pairsheet {

// A one-line status text. A text wider than the label is drawn cut off with "…" at its end, never
// cut without a sign; text() keeps the whole text.
class StatusLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The text as it is drawn: the whole text when it fits, else cut with "…" where the elide
    // mode says, at the end unless set otherwise.
    QString shownText() const;
    void setElideMode(Qt::TextElideMode mode) { elideMode_ = mode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
};

// Sizes a one-line status label to its text, at most up to the right edge of its window. A text
// that is cut off there is shown whole in the label's tooltip until a text fits again; a tooltip
// set for another reason stays.
void fitStatusLabel(QLabel* status);

} // namespace pairsheet
