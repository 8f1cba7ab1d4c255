// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "app/GridWindow.h"
#include "match/MatchHints.h"
#include "match/ResultGrid.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace pairsheet {

template <typename Grid> class GridValueModel;

// The result in a window of its own (see GridWindow) that explains it: a section filter
// ("Alle", "Übereinstimmungen", "Rest Tabelle 1", "Rest Tabelle 2"); in each pair row the
// places of the table-2 key cell where the table-1 key was found, on a green ground, found as
// the run found them (its key columns and options); each row's origin in the tables as its
// tooltip ("Tabelle 1, Zeile 17 · Tabelle 2, Zeile 4031"); and a double-click on a pair or rest
// row shows the row in its table's own window. Below the filter, "Hinweise" lists the run's hints
// (matchHints), and a click on one shows the rows it is about.
class ResultWindow : public GridWindow {
    Q_OBJECT

public:
    enum class Section { All, Pairs, Rest1, Rest2 };

    // Shows a table's row: table 1 or 2, its data row from 1, and the grid the result refers to.
    // False when the table on the window is no longer that grid.
    using TableRowShower = std::function<bool(int table, int row, const TableGrid* grid)>;

    ResultWindow(GridValueModel<ResultGrid>* result, TableRowShower showTableRow,
                 QWidget* parent = nullptr);

    void showSection(Section section);
    // The rows of the tables a row of the result (from 0) repeats; 0 for none.
    struct Origin {
        int row1 = 0;
        int row2 = 0;
    };
    Origin originOf(int resultRow) const;
    // "Tabelle 1, Zeile 17 · Tabelle 2, Zeile 4031"; empty for a row of no table.
    QString originText(int resultRow) const;
    // What the window says below its filter: why a row could not be shown.
    QString noteText() const;
    // Shows the table row behind a cell of the window, as a double-click does.
    void showTableRowOf(const QModelIndex& index);
    // The hints listed now, and showing the rows of the one at index, as its click does.
    const std::vector<MatchHint>& hints() const { return hints_; }
    void showHintRows(std::size_t index);

private:
    const ResultGrid& result() const;
    // The places of the key in a cell of the window, as (position, length) in its text.
    QList<std::pair<qsizetype, qsizetype>> keyPlaces(const QModelIndex& index) const;
    void followResult();

    GridValueModel<ResultGrid>* source_;
    TableRowShower showTableRow_;
    QComboBox* sections_;
    QLabel* note_;
    QWidget* hintPanel_;
    std::vector<MatchHint> hints_;
};

// The hints one per line, for a tooltip; empty for none.
QString hintLines(const std::vector<MatchHint>& hints);

} // namespace pairsheet
