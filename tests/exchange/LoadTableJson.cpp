// Loads one table as "Laden" does, through a pairsheet-server process, and prints its grid (the
// header row included) as a JSON array of rows of texts, for the differential check against
// independent readers. A refused load prints its message on standard error and exits with 1.
#include "automation/Dispatch.h"
#include "exchange/LoadTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Aufruf: load-table-json TABELLE\n", stderr);
        return 2;
    }
    pairsheet::automation::AutomationRuntime runtime;
    pairsheet::registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
    try {
        const pairsheet::TableGrid table = pairsheet::loadTable(argv[1]);
        QJsonArray rows;
        for (int r = 0; r < table.rowCount(); ++r) {
            QJsonArray cells;
            for (int c = 0; c < table.columnCount(); ++c) {
                const std::string_view text = table.cell(c, r);
                cells.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            }
            rows.append(cells);
        }
        const QByteArray json = QJsonDocument(rows).toJson(QJsonDocument::Compact);
        std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
