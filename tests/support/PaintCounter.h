#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace pairsheet::test {

// Counts the paint events of one widget, to show that a window repaints.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace pairsheet::test
