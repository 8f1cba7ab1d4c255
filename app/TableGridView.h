#pragma once

#include <QTableView>

namespace pairsheet {

class TableGridModel;

// A text grid on the window: a read-only view of a table grid model. Rows are 20 px high and
// columns 64 px wide by default; the grid's fixed row is the horizontal header, shown only when
// the grid has one. Whole rows are selected, and the current row of the grid is highlighted
// after each change. The view takes the focus by mouse only, never by Tab.
class TableGridView : public QTableView {
    Q_OBJECT

public:
    TableGridView(TableGridModel* model, QWidget* parent = nullptr);

    TableGridModel* gridModel() const { return model_; }

private:
    void followGrid();

    TableGridModel* model_;
};

} // namespace pairsheet
