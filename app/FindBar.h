// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "gridmodel/GridSearch.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pairsheet {

class TableGridView;

// The find bar under a grid view: a text, "Groß-/Kleinschreibung beachten", "Weiter" and
// "Zurück". A search goes from the current cell (past it when it is the last hit) to the next
// (previous) cell holding the text,
// round the end once, and makes that cell the current one. It runs a step at a time between the
// window's events, with its progress shown, and "Anhalten" or Escape stop it; it also stops when
// the grid is replaced or rows are chosen anew. Every cell in view that holds the text shows it
// on a yellow ground.
class FindBar : public QWidget {
    Q_OBJECT

public:
    // Cells looked at in one step, between two rounds of the window's events.
    static constexpr std::uint64_t kCellsPerStep = 20'000;

    explicit FindBar(TableGridView* view, QWidget* parent = nullptr);
    ~FindBar() override;

    // Shows the bar with its text selected and the keyboard focus in it.
    void open();
    void findNext();
    void findPrevious();
    // Stops a running search; the current cell stays where it was.
    void stop();
    bool isSearching() const { return search_ != nullptr; }
    // The text as searched for, case option included; empty while the bar is closed.
    SearchText searchText() const;
    // What the bar says about the last search: its progress, its hit, or that there is none.
    QString statusText() const;

signals:
    // A search has ended: found or not, or stopped.
    void searchEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void start(GridSearch::Direction direction);
    void step();
    void endSearch(const QString& status);

    TableGridView* view_;
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QPushButton* next_;
    QPushButton* previous_;
    QPushButton* stop_;
    QLabel* status_;
    QTimer* stepper_;
    std::unique_ptr<GridSearch> search_;
    // The cell the last search found; a search from any other current cell looks at that cell
    // first.
    std::optional<DataCell> lastHit_;
};

} // namespace pairsheet
