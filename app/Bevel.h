// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QWidget>

namespace pairsheet {

// A sunken line along the top edge of its rectangle, separating the steps of the window.
class Bevel : public QWidget {
public:
    explicit Bevel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pairsheet
