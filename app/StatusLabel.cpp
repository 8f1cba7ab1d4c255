#include "StatusLabel.h"

#include <QLabel>

#include <algorithm>

namespace pairsheet {

void fitStatusLabel(QLabel* status) {
    const int roomToEdge = status->parentWidget()->width() - status->x();
    const int wanted = status->sizeHint().width();
    status->resize(std::min(wanted, roomToEdge), status->height());
    status->setToolTip(wanted > roomToEdge ? status->text() : QString());
}

} // namespace pairsheet
