// The window's controls beside its steps: the match options, and that with all of them off the
// window does exactly what it did without them.
#include "app/MatchOptionsDialog.h"
#include "app/TForm1.h"
#include "app/TableGridView.h"
#include "automation/Dispatch.h"
#include "gridmodel/TableGridModel.h"
#include "tests/support/FakeUserInterface.h"
#include "tests/support/GridDump.h"
#include "tests/support/RecordingServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace pairsheet;
using pairsheet::test::dumpGrid;
using pairsheet::test::FakeUserInterface;
using pairsheet::test::makeGrid;

Q_DECLARE_METATYPE(pairsheet::WindowOptions)

namespace {

// A loaded table: the header row "Spalte n" as its fixed row, then the given rows.
TableGrid loadedTable(std::initializer_list<std::initializer_list<const char*>> rows) {
    TableGrid table = makeGrid(rows);
    InsertGridRow(table, 0);
    for (int c = 0; c < table.columnCount(); ++c)
        table.setCell(c, 0, "Spalte " + std::to_string(c + 1));
    table.setFixedRows(1);
    return table;
}

WindowOptions optionsWith(void (*set)(MatchOptions&)) {
    WindowOptions options;
    set(options.match);
    return options;
}

} // namespace

class WindowOptionsTest : public QObject {
    Q_OBJECT

private:
    automation::AutomationRuntime runtime;
    FakeUserInterface ui;
    std::unique_ptr<test::RecordingServer> server;
    std::unique_ptr<TForm1> form;

    template <typename T> T* control(const char* name) {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
    TableGridModel* tableModel(const char* gridName) {
        return static_cast<TableGridModel*>(control<TableGridView>(gridName)->gridModel());
    }
    const GridCells& grid(const char* gridName) {
        return control<TableGridView>(gridName)->gridModel()->grid();
    }
    // Keys that pair differently under every option.
    void fillTables() {
        tableModel("StringGrid1")->replace(loadedTable({{"Müller"}, {"ab"}, {"Straße"}, {"x y"}}));
        tableModel("StringGrid2")
            ->replace(loadedTable({{"MUELLER GmbH"},
                                   {"Ab"},
                                   {"abc"},
                                   {"strasse"},
                                   {"x  y"},
                                   {"cab"},
                                   {"ab"},
                                   {"Mueller"},
                                   {"abx"}}));
    }
    void setOptions(const WindowOptions& options) {
        ui.optionAnswers.push_back(OptionsChoice{options});
        button("optionsButton")->click();
    }
    void runStarten() {
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
    }

private slots:
    void init() {
        ui = FakeUserInterface();
        server = std::make_unique<test::RecordingServer>();
        form = std::make_unique<TForm1>(ui);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        form.reset();
        server.reset();
    }

    // Each option pairs the rows as the command line's option of that name does; the counts are
    // worked out by hand from the keys above.
    void optionChangesThePairs_data() {
        QTest::addColumn<WindowOptions>("options");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tooltip");
        const auto counts = [](int matches, int rest1, int rest2) {
            return QStringLiteral("%1 Übereinstimmungen, %2 Zeilen Rest in Tabelle 1, %3 Zeilen "
                                  "Rest in Tabelle 2")
                .arg(matches)
                .arg(rest1)
                .arg(rest2);
        };
        QTest::newRow("all off") << WindowOptions{} << counts(4, 3, 5) << "";
        QTest::newRow("ignore case")
            << optionsWith([](MatchOptions& o) { o.ignoreCase = true; }) << counts(6, 2, 3)
            << "Verglichen mit: Groß-/Kleinschreibung ignorieren";
        QTest::newRow("ignore space")
            << optionsWith([](MatchOptions& o) { o.ignoreSpace = true; }) << counts(5, 2, 4)
            << "Verglichen mit: Leerzeichen ignorieren";
        QTest::newRow("umlauts") << optionsWith([](MatchOptions& o) { o.umlauts = true; })
                                 << counts(5, 2, 4)
                                 << "Verglichen mit: Umlaute gleichsetzen (ä = ae, ß = ss)";
        QTest::newRow("whole words") << optionsWith([](MatchOptions& o) { o.wholeWords = true; })
                                     << counts(1, 3, 8) << "Verglichen mit: nur ganze Wörter";
        QTest::newRow("equals") << optionsWith([](MatchOptions& o) { o.mode = MatchMode::Equals; })
                                << counts(1, 3, 8)
                                << "Verglichen mit: Tabelle-1-Wert ist gleich Tabelle-2-Wert";
        QTest::newRow("starts") << optionsWith([](MatchOptions& o) { o.mode = MatchMode::Starts; })
                                << counts(3, 3, 6)
                                << "Verglichen mit: Tabelle-2-Wert beginnt mit Tabelle-1-Wert";
        QTest::newRow("ends") << optionsWith([](MatchOptions& o) { o.mode = MatchMode::Ends; })
                              << counts(2, 3, 7)
                              << "Verglichen mit: Tabelle-2-Wert endet mit Tabelle-1-Wert";
        QTest::newRow("case, space and umlauts together")
            << optionsWith([](MatchOptions& o) { o.ignoreCase = o.ignoreSpace = o.umlauts = true; })
            << counts(9, 0, 0)
            << "Verglichen mit: Groß-/Kleinschreibung ignorieren, Leerzeichen ignorieren, Umlaute "
               "gleichsetzen (ä = ae, ß = ss)";
    }
    void optionChangesThePairs() {
        QFETCH(WindowOptions, options);
        QFETCH(QString, status);
        QFETCH(QString, tooltip);
        fillTables();
        setOptions(options);
        runStarten();
        QVERIFY(ui.errors.empty());
        QCOMPARE(label("Label9")->text(), status);
        QCOMPARE(label("Label9")->toolTip(), tooltip);
    }

    // The button counts what is on and names it in its tooltip; a cancelled dialog changes
    // nothing, and the dialog opens with what is on.
    void optionsButtonShowsWhatIsOn() {
        QPushButton* options = button("optionsButton");
        QCOMPARE(options->text(), QString("Vergleichsoptionen…"));
        QVERIFY(options->toolTip().isEmpty());

        WindowOptions two;
        two.match.ignoreCase = true;
        two.match.mode = MatchMode::Ends;
        setOptions(two);
        QCOMPARE(options->text(), QString("Vergleichsoptionen (2)…"));
        QCOMPARE(options->toolTip(), QString("Groß-/Kleinschreibung ignorieren\nTabelle-2-Wert "
                                             "endet mit Tabelle-1-Wert"));

        options->click(); // cancelled: no answer queued
        QCOMPARE(options->text(), QString("Vergleichsoptionen (2)…"));
        QCOMPARE(ui.optionsOffered.size(), std::size_t{2});
        QVERIFY(ui.optionsOffered.back() == two);

        setOptions({});
        QCOMPARE(options->text(), QString("Vergleichsoptionen…"));
        QVERIFY(options->toolTip().isEmpty());
    }

    // An error cell ends the load with the conversion error, as it always did; with "Fehlerwerte
    // als Text laden" on, it loads as its German name, as pairsheet-match --error-values does.
    void errorValuesLoadAsTextOnlyWhenOn() {
        server->setSheet({{"a", automation::ErrorValue{0x800A07FA}}, {"b", "c"}});
        ui.openAnswers = {"/daten/fehler.xls"};
        button("BitBtn1")->click();
        QCOMPARE(ui.errors.size(), std::size_t{1});
        QVERIFY(ui.errors[0].starts_with(
            "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden\n"));
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("\n"));

        WindowOptions errorValues;
        errorValues.errorValuesAsText = true;
        setOptions(errorValues);
        QCOMPARE(button("optionsButton")->text(), QString("Vergleichsoptionen (1)…"));
        QCOMPARE(button("optionsButton")->toolTip(), QString("Fehlerwerte als Text laden"));
        ui.openAnswers = {"/daten/fehler.xls"};
        button("BitBtn1")->click();
        QCOMPARE(ui.errors.size(), std::size_t{1});
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("Spalte 1|Spalte 2\na|#NV\nb|c\n"));
    }

    // The new controls lie in the free room: clear of every specified control, inside the window,
    // and out of the steps' Tab order.
    void newControlsLieInTheFreeRoom() {
        const QRect window = form->rect();
        const char* const added[] = {"optionsButton"};
        for (const char* name : added) {
            QWidget* widget = control<QWidget>(name);
            QVERIFY2(window.contains(widget->geometry()), name);
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
            for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == widget || other->isHidden() || other->objectName().startsWith("Bevel"))
                    continue;
                QVERIFY2(!widget->geometry().intersects(other->geometry()),
                         qPrintable(QStringLiteral("%1 overlaps %2")
                                        .arg(QString::fromLatin1(name), other->objectName())));
            }
        }
    }

    // The dialog's boxes give the options; "Standard wiederherstellen" turns all of them off and
    // says so.
    void dialogRestoresTheDefaults() {
        WindowOptions all;
        all.match = {true, true, true, true, MatchMode::Starts};
        all.errorValuesAsText = true;
        MatchOptionsDialog dialog(all);
        QVERIFY(dialog.options() == all);
        QVERIFY(!dialog.defaultsRestored());
        dialog.findChild<QCheckBox*>("umlautsCheck")->setChecked(false);
        dialog.findChild<QComboBox*>("modeBox")->setCurrentIndex(3);
        WindowOptions changed = all;
        changed.match.umlauts = false;
        changed.match.mode = MatchMode::Equals;
        dialog.findChild<QCheckBox*>("errorValuesCheck")->setChecked(false);
        changed.errorValuesAsText = false;
        QVERIFY(dialog.options() == changed);

        dialog.findChild<QPushButton*>("restoreDefaultsButton")->click();
        QVERIFY(dialog.options() == WindowOptions{});
        QVERIFY(dialog.defaultsRestored());
    }
};

QTEST_MAIN(WindowOptionsTest)
#include "WindowOptionsTest.moc"
