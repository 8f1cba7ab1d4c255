/*
 * Drives the modal boxes and file dialogs of QtUserInterface from inside their own event loops. A
 * test first queues an inspector with whenModalOpens and then makes the call that blocks, such as
 * showMessage or saveFileName. The inspector runs while that call waits, copies what it sees into
 * locals of the test and closes the dialog, so that the call returns; most comparisons follow on
 * those copies. One test carries folders and save type from one QtUserInterface to the next
 * through a settings file, and two put a TForm1 behind the box to follow the focus and the hint
 * colours.
 */
#include "app/QtUserInterface.h"
#include "app/SystemColors.h"
#include "app/TForm1.h"
#include "app/TableGridView.h"
#include "app/WindowSettings.h"
#include "gridmodel/TableGridModel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace pairsheet;

namespace {

// Runs inspect on the next modal dialog once it is open; the dialog must close itself there.
void whenModalOpens(std::function<void(QWidget*)> inspect) {
    // A zero timer fires when an event loop next runs, which is the loop of the dialog about to
    // open. The inspector therefore has to be queued before the blocking call, not after it.
    QTimer::singleShot(0, [inspect = std::move(inspect)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // Nothing modal is open yet, so the same check is queued again. It repeats until a
            // modal widget appears; use it only where one is sure to follow.
            whenModalOpens(inspect);
            return;
        }
        inspect(modal);
    });
}

// What a box showed, copied because the box may be gone when the test compares. closed records
// whether the key itself closed the box; the fallback close in readBoxAndPress leaves it false.
struct SeenBox {
    QString title;
    QString text;
    bool hasIcon = false;
    bool closed = false;
    int width = 0;
    QFont font;
};

// Reads the box's texts and closes it with key.
void readBoxAndPress(SeenBox& seen, Qt::Key key) {
    // seen is captured by reference and filled later, so the caller's object must live until the
    // call that opens the box has returned.
    whenModalOpens([&seen, key](QWidget* box) {
        seen.title = box->windowTitle();
        seen.width = box->width();
        seen.font = box->font();
        // A label with a pixmap counts as the icon, one with text as the message. If several
        // labels hold text, the last one found stays.
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                seen.hasIcon = true;
            else if (!label->text().isEmpty())
                seen.text = label->text();
        }
        // A QMessageBox knows whether it has an icon, and its answer replaces the guess made from
        // the labels.
        if (auto* messageBox = qobject_cast<QMessageBox*>(box))
            seen.hasIcon = messageBox->icon() != QMessageBox::NoIcon;
        // The key must reach the box, not the window behind it.
        if (!QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }) ||
            !box->isAncestorOf(QApplication::focusWidget())) {
            // The box is closed even when it never got the focus, because the call that opened it
            // would otherwise go on waiting. closed stays false, which fails the tests that check
            // it.
            box->close();
            return;
        }
        QTest::keyClick(QApplication::focusWidget(), key);
        // Read before the fallback below, so that it tells only what the key did.
        seen.closed = !box->isVisible();
        if (!seen.closed)
            box->close();
    });
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills a table for the
// slot named without that ending, which then runs once per row and fetches its columns with
// QFETCH.
class QtUserInterfaceTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxClosesWithEnterAndEsc_data() {
        QTest::addColumn<int>("key");
        // The key travels through the table as an int and is cast back to Qt::Key in the test.
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void messageBoxClosesWithEnterAndEsc() {
        QFETCH(int, key);
        QtUserInterface ui;
        SeenBox seen;
        readBoxAndPress(seen, Qt::Key(key));
        ui.showMessage("Daten wurden erfolgreich gespeichert");
        QCOMPARE(seen.title, QString("Morvalent Pairsheet"));
        QCOMPARE(seen.text, QString("Daten wurden erfolgreich gespeichert"));
        QVERIFY(!seen.hasIcon);
        QVERIFY(seen.closed);
    }

    void longMessageWrapsAtHalfTheScreen() {
        QtUserInterface ui;
        SeenBox seen;
        readBoxAndPress(seen, Qt::Key_Return);
        // 2000 characters with spaces at positions 5 and 900 make words of 5, 894 and 1099
        // letters. Breaking at the spaces alone leaves very long lines, so the width limit is put
        // to a hard test.
        ui.showMessage(std::string(2000, 'x').replace(5, 1, " ").replace(900, 1, " "));
        const int halfScreen = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
        // The two bounds enclose half the screen: on a screen with 800 usable pixels the half is
        // 400, and the box must be wider than 200 and narrower than 460.
        QVERIFY(seen.width > halfScreen / 2);
        QVERIFY2(seen.width < halfScreen + 60, qPrintable(QString::number(seen.width)));
    }

    void errorBoxShowsTheStopIcon() {
        QtUserInterface ui;
        SeenBox seen;
        readBoxAndPress(seen, Qt::Key_Return);
        ui.showError("'abc' ist kein gültiger Integerwert.");
        QCOMPARE(seen.title, QString("Morvalent Pairsheet"));
        QCOMPARE(seen.text, QString::fromUtf8("'abc' ist kein gültiger Integerwert."));
        QVERIFY(seen.hasIcon);
        QVERIFY(seen.closed);
    }

    // A short text still gets a box wide enough for the whole title beside the title bar's icon
    // and buttons, in the window's font.
    void boxesFitTheirTitleInTheWindowFont_data() {
        QTest::addColumn<bool>("error");
        QTest::newRow("message") << false;
        QTest::newRow("error") << true;
    }
    void boxesFitTheirTitleInTheWindowFont() {
        QFETCH(bool, error);
        QtUserInterface ui;
        SeenBox seen;
        readBoxAndPress(seen, Qt::Key_Return);
        if (error)
            ui.showError("Fehler");
        else
            ui.showMessage("OK");
        // QFontInfo reports the font that is really used, while the QFont holds only the one asked
        // for. The check therefore also fails where the family is not installed and another one
        // steps in.
        QCOMPARE(QFontInfo(seen.font).family(), QString("Liberation Sans"));
        QCOMPARE(seen.font.pixelSize(), 11);
        const int titleWidth = QFontMetrics(seen.font).horizontalAdvance(seen.title);
        const int titleBarHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // The bar's height serves as the measure for its icon and buttons. With a title of 120
        // pixels and a bar of 24, the box must be at least 120 + 4 * 24 = 216 pixels wide.
        QVERIFY2(seen.width >= titleWidth + 4 * titleBarHeight,
                 qPrintable(QStringLiteral("%1 < %2 + 4 * %3")
                                .arg(seen.width)
                                .arg(titleWidth)
                                .arg(titleBarHeight)));
    }

    void saveDialogProposesResultThenTheLastName() {
        QTemporaryDir dir;
        const QString chosen = dir.filePath("Abgleich");
        QtUserInterface ui;
        QStringList proposed;
        QStringList filters;
        // Starts as true so that the last check fails if no inspector has set it.
        bool confirmsOverwrite = true;
        // Queues the reply to the next save dialog: an empty name rejects it, any other is
        // selected and accepted. The inspector runs after answer has returned, so it keeps its own
        // copy of name; what it refers to belongs to the test and lives longer.
        const auto answer = [&](const QString& name) {
            whenModalOpens([&, name](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                proposed << dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                filters = dialog->nameFilters();
                confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                if (name.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(name);
                    // accept is protected in QFileDialog but public in QDialog, hence the cast.
                    // The call is virtual, so the file dialog's own version still runs.
                    static_cast<QDialog*>(dialog)->accept();
                }
            });
        };
        answer(chosen);
        // The name was chosen without an extension and the filter left alone, so .xls is added.
        QCOMPARE(ui.saveFileName(), std::optional<std::string>((chosen + ".xls").toStdString()));
        answer(QString());
        // A cancelled dialog gives an empty optional, not an empty string.
        QCOMPARE(ui.saveFileName(), std::optional<std::string>());

        // One entry per dialog. The second shows that the accepted name is proposed again with the
        // extension it was given, not as it was typed.
        QCOMPARE(proposed, (QStringList{"Result.xls", "Abgleich.xls"}));
        QCOMPARE(filters, (QStringList{"Exceltabellen (*.xls)", "Excel-Arbeitsmappen (*.xlsx)",
                                       "OpenDocument-Tabellen (*.ods)", "CSV-Dateien (*.csv)",
                                       "Excel-Arbeitsmappe, ein Blatt je Abschnitt (*.xlsx)",
                                       "OpenDocument-Tabelle, ein Blatt je Abschnitt (*.ods)"}));
        // Qt's own overwrite question is switched off; replacingAFileAsksFirst covers the question
        // that is asked in its place.
        QVERIFY(!confirmsOverwrite);
    }

    void openDialogListsEveryTableFirst() {
        QtUserInterface ui;
        QStringList filters;
        QString selected;
        QFont font;
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            font = dialog->font();
            dialog->reject();
        });
        QCOMPARE(ui.openFileName(), std::optional<std::string>());
        QCOMPARE(
            filters,
            (QStringList{"Alle Tabellen (*.xls *.xlsx *.xlsm *.xlsb *.ods *.fods *.xml *.html "
                         "*.htm *.csv)",
                         "Exceltabellen (*.xls)", "Excel-Arbeitsmappen (*.xlsx *.xlsm)",
                         "Binäre Excel-Arbeitsmappen (*.xlsb)", "OpenDocument-Tabellen (*.ods)",
                         "Flache OpenDocument-Tabellen (*.fods)",
                         "XML-Kalkulationstabellen 2003 (*.xml)", "HTML-Tabellen (*.html *.htm)",
                         "CSV-Dateien (*.csv)"}));
        // The filter that covers every type is also the one preselected.
        QCOMPARE(selected, filters.front());
        QCOMPARE(QFontInfo(font).family(), QString("Liberation Sans"));
        QCOMPARE(font.pixelSize(), 11);
    }

    void saveDialogAddsTheExtensionOfTheChosenFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension, .xlsx") << "Ergebnis"
                                             << "Excel-Arbeitsmappen (*.xlsx)"
                                             << "Ergebnis.xlsx";
        QTest::newRow("no extension, .csv") << "Ergebnis"
                                            << "CSV-Dateien (*.csv)"
                                            << "Ergebnis.csv";
        QTest::newRow("typed .ods wins over .xlsx") << "Ergebnis.ods"
                                                    << "Excel-Arbeitsmappen (*.xlsx)"
                                                    << "Ergebnis.ods";
        // The extension is recognised in capitals too, and the name keeps them.
        QTest::newRow("typed .XLS wins over .csv") << "Ergebnis.XLS"
                                                   << "CSV-Dateien (*.csv)"
                                                   << "Ergebnis.XLS";
        // A dot alone does not make an extension: .2026 belongs to no offered type, so it stays
        // part of the name and .ods is added behind it.
        QTest::newRow("unknown extension, .ods") << "Ergebnis.2026"
                                                 << "OpenDocument-Tabellen (*.ods)"
                                                 << "Ergebnis.2026.ods";
    }
    void saveDialogAddsTheExtensionOfTheChosenFilter() {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        QtUserInterface ui;
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectNameFilter(filter);
            dialog->selectFile(dir.filePath(typed));
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(ui.saveFileName(), std::optional<std::string>(dir.filePath(saved).toStdString()));
    }

    // A type with a sheet per section is told apart from the one-sheet type of the same
    // extension, and the next dialog opens with the type used last and a name of its extension.
    void saveDialogRemembersTheTypeWithASheetPerSection() {
        QTemporaryDir dir;
        QtUserInterface ui;
        // Before the first save, and without settings, the one-sheet kind applies.
        QVERIFY(!ui.sheetPerSectionChosen());
        const QString sheets = "OpenDocument-Tabelle, ein Blatt je Abschnitt (*.ods)";
        QString proposed;
        QString selected;
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectNameFilter(sheets);
            dialog->selectFile(dir.filePath("Abschnitte"));
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(ui.saveFileName(),
                 std::optional<std::string>(dir.filePath("Abschnitte.ods").toStdString()));
        QVERIFY(ui.sheetPerSectionChosen());

        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // The proposal and the type are read before the lines below change them; afterwards
            // they would show the test's own choice instead of what the dialog opened with.
            proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            selected = dialog->selectedNameFilter();
            dialog->selectNameFilter("OpenDocument-Tabellen (*.ods)");
            dialog->selectFile(dir.filePath("Ein Blatt"));
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(ui.saveFileName(),
                 std::optional<std::string>(dir.filePath("Ein Blatt.ods").toStdString()));
        QCOMPARE(proposed, QString("Abschnitte.ods"));
        QCOMPARE(selected, sheets);
        // The answer follows the newest save, so the one-sheet type chosen in the second dialog
        // turns it back to false although the extension is still .ods.
        QVERIFY(!ui.sheetPerSectionChosen());
    }

    // The folders and the save type used last come back in the next run of the program: the
    // open dialog starts in the folder loaded from, the save dialog proposes "Result" of the
    // type used last in the folder saved to.
    void dialogsStartWhereTheLastRunLeftThem() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("Ein");
        QDir(dir.path()).mkdir("Aus");
        // An empty file is enough, because the test only chooses it and does not load it.
        QFile table(dir.filePath("Ein/Kunden.xlsx"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.close();
        const QString file = dir.filePath("pairsheet.conf");
        const QString sheets = "Excel-Arbeitsmappe, ein Blatt je Abschnitt (*.xlsx)";
        {
            // The inner block plays the first run. At its end ui is destroyed before the settings
            // it points to, and the second run starts with new objects that share nothing with
            // these but the file.
            WindowSettings settings(file);
            QtUserInterface ui(&settings);
            whenModalOpens([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                dialog->selectFile(dir.filePath("Ein/Kunden.xlsx"));
                static_cast<QDialog*>(dialog)->accept();
            });
            QVERIFY(ui.openFileName());
            whenModalOpens([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                dialog->selectNameFilter(sheets);
                dialog->selectFile(dir.filePath("Aus/Abgleich"));
                static_cast<QDialog*>(dialog)->accept();
            });
            // Nothing is loaded or written in this test; choosing the names is enough for both
            // folders to be remembered.
            QVERIFY(ui.saveFileName());
        }
        WindowSettings settings(file);
        QtUserInterface ui(&settings);
        // Known from the settings file alone, before this run has opened a dialog.
        QVERIFY(ui.sheetPerSectionChosen());
        QString openFolder;
        QString proposed;
        QString proposedFolder;
        QString selected;
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            openFolder = dialog->directory().absolutePath();
            dialog->reject();
        });
        QVERIFY(!ui.openFileName());
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            proposedFolder = dialog->directory().absolutePath();
            selected = dialog->selectedNameFilter();
            dialog->reject();
        });
        QVERIFY(!ui.saveFileName());
        QCOMPARE(openFolder, QDir(dir.filePath("Ein")).absolutePath());
        // The type outlives the run but the name does not: "Abgleich" was chosen last, yet
        // "Result" is proposed again, now with .xlsx.
        QCOMPARE(proposed, QString("Result.xlsx"));
        QCOMPARE(proposedFolder, QDir(dir.filePath("Aus")).absolutePath());
        QCOMPARE(selected, sheets);
    }

    // "Nein" goes back to the dialog and the file stays; "Ja" replaces it.
    void replacingAFileAsksFirst_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Nein") << false;
        QTest::newRow("Ja") << true;
    }
    void replacingAFileAsksFirst() {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString existing = dir.filePath("Tabelle1.xlsx");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QtUserInterface ui;
        QString question;
        QString defaultButton;
        QFont questionFont;
        QString reproposed;
        // One call of saveFileName passes through up to three modal windows: the dialog, the
        // question and, after "Nein", the dialog again. The test gets no control back in between,
        // so each inspector queues the one for the next window.
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(existing);
            static_cast<QDialog*>(dialog)->accept();
            // The question opens only after accept has returned, so queueing its inspector here is
            // early enough.
            whenModalOpens([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                question = box->text();
                defaultButton = box->defaultButton()->text();
                questionFont = box->font();
                if (!replace) {
                    // Esc counts as "Nein". The dialog that comes back is rejected below, which
                    // finally lets saveFileName return.
                    QTest::keyClick(box, Qt::Key_Escape);
                    whenModalOpens([&](QWidget* modal) {
                        auto* again = qobject_cast<QFileDialog*>(modal);
                        QVERIFY(again);
                        reproposed = again->findChild<QLineEdit*>("fileNameEdit")->text();
                        again->reject();
                    });
                    return;
                }
                // The button is found by its label, which makes the German wording part of the
                // test.
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == "Ja")
                        button->click();
            });
        });
        const std::optional<std::string> chosen = ui.saveFileName();

        // The question shows the path with the platform's own separators, while the name returned
        // by saveFileName keeps Qt's forward slashes.
        QCOMPARE(question, QString::fromUtf8("Die Datei \"%1\" ist bereits vorhanden. Möchten Sie "
                                             "sie ersetzen?")
                               .arg(QDir::toNativeSeparators(existing)));
        QCOMPARE(defaultButton, QString("Nein"));
        QCOMPARE(QFontInfo(questionFont).family(), QString("Liberation Sans"));
        if (replace) {
            QCOMPARE(chosen, std::optional<std::string>(existing.toStdString()));
        } else {
            QCOMPARE(chosen, std::optional<std::string>());
            // The refused name is still in the field of the reopened dialog, so the user can
            // change it instead of typing it anew.
            QCOMPARE(reproposed, QString("Tabelle1.xlsx"));
        }
    }

    // With a real box the window loses and regains the focus; the step hint stays meanwhile and
    // the focus goes back to the field.
    void refusedColumnWithARealBoxKeepsTheFieldAndItsHint() {
        QtUserInterface ui;
        TForm1 form(ui);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* edit1 = form.findChild<QLineEdit*>("Edit1");
        auto* label6 = form.findChild<QLabel*>("Label6");
        edit1->setFocus();
        // Column 0 is refused, and the refusal is what opens the box when Enter is pressed.
        edit1->setText("0");
        QColor hintWhileBoxOpen;
        whenModalOpens([&](QWidget* box) {
            // Wait until the box is really active. Only then has the form lost its activation, and
            // that is the moment the hint has to survive.
            QVERIFY(QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }));
            hintWhileBoxOpen = label6->palette().color(QPalette::WindowText);
            box->close();
        });
        QTest::keyClick(edit1, Qt::Key_Return);

        // A step hint is shown when its text has the window text colour and hidden when it has the
        // button face colour, so the tests read the palette instead of the labels' visibility.
        QCOMPARE(hintWhileBoxOpen, windowTextColor());
        // The window manager gives the window back its activation when the box closes.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), edit1);
        QCOMPARE(label6->palette().color(QPalette::WindowText), windowTextColor());
        for (const char* name : {"Label3", "Label5", "Label7", "Label8"})
            QCOMPARE(form.findChild<QLabel*>(name)->palette().color(QPalette::WindowText),
                     buttonFaceColor());
    }

    // Starten gives up the focus before its refusal box; the field it sends the focus to is
    // entered once the window is active again, and its hint shows.
    void refusedStartenWithARealBoxEntersTheField() {
        QtUserInterface ui;
        TForm1 form(ui);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* edit2 = form.findChild<QLineEdit*>("Edit2");
        auto* starten = form.findChild<QPushButton*>("BitBtn3");
        // Edit1 gets a column and Edit2 is left untouched, so the refusal concerns Edit2 and the
        // focus has to land there.
        form.findChild<QLineEdit*>("Edit1")->setText("1");
        starten->setFocus();
        SeenBox seen;
        readBoxAndPress(seen, Qt::Key_Return);
        // The key press returns only after the box has been closed, so seen is already filled on
        // the next line.
        QTest::keyClick(starten, Qt::Key_Return);

        QCOMPARE(seen.text, QString::fromUtf8("Spalte nicht ausgewählt"));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // QApplication::focusWidget looks only at the active window, which is why the test waits
        // for the activation first.
        QCOMPARE(QApplication::focusWidget(), edit2);
        // Label7 is the hint that goes with Edit2, as Label6 goes with Edit1 in the test above.
        QCOMPARE(form.findChild<QLabel*>("Label7")->palette().color(QPalette::WindowText),
                 windowTextColor());
        for (const char* name : {"Label3", "Label5", "Label6", "Label8"})
            QCOMPARE(form.findChild<QLabel*>(name)->palette().color(QPalette::WindowText),
                     buttonFaceColor());
    }
    // The question box: "Nein" is the default, so Enter and Esc both say "Nein"; only "Ja" says
    // yes.
    void questionSaysYesOnlyForJa_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter") << "Enter" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("Ja") << "Ja" << true;
    }
    void questionSaysYesOnlyForJa() {
        QFETCH(QString, press);
        QFETCH(bool, yes);
        QtUserInterface ui;
        QString title;
        QString text;
        QString defaultButton;
        whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            defaultButton = box->defaultButton()->text();
            if (press == "Ja") {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == "Ja")
                        button->click();
                return;
            }
            // press is a label to click for "Ja" and a key name otherwise. The key goes to the box
            // itself, so Enter has to reach "Nein" through the default button.
            QTest::keyClick(box, press == "Esc" ? Qt::Key_Escape : Qt::Key_Return);
        });

        // Blocks until the inspector has answered the box; the locals it fills are compared only
        // after that.
        const bool answer =
            ui.askYesNo("Das Ergebnis ist noch nicht gespeichert. Trotzdem beenden?");

        QCOMPARE(answer, yes);
        QCOMPARE(title, QString("Morvalent Pairsheet"));
        QCOMPARE(text, QString("Das Ergebnis ist noch nicht gespeichert. Trotzdem beenden?"));
        QCOMPARE(defaultButton, QString("Nein"));
    }
};

QTEST_MAIN(QtUserInterfaceTest)
#include "QtUserInterfaceTest.moc"
