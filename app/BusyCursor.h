// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QApplication>

namespace pairsheet {

// Shows the wait cursor over the whole application while it lives.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace pairsheet
