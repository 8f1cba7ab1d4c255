/*
 * Builds the one-line JSON for a finished or a failed run. Both builders fill a QJsonObject with
 * texts converted from UTF-8 and hand it to compact(), which adds no line break, so the caller has
 * to. QJsonObject sorts its keys, so the order in which they are written here is not the order of
 * the output.
 */
#include "cli/RunReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pairsheet {

namespace {

// Passes the length along, so the view needs no terminating zero.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Only a missing text becomes null; one that is present but empty stays "".
QJsonValue textOrNull(const std::optional<std::string>& text) {
    return text ? QJsonValue(utf8(*text)) : QJsonValue();
}

QJsonObject table(const std::string& file, const std::optional<std::string>& sheet,
                  const std::string& sheetName, int column, bool header) {
    return {{"file", utf8(file)},
            {"sheet", textOrNull(sheet)},
            {"sheetName", utf8(sheetName)},
            {"column", column},
            {"header", header}};
}

std::string compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

// Needs at least four operands: file 1, column 1, file 2, column 2; a fifth is the result file.
// The column numbers come from details, because operands[1] and operands[3] hold what was typed.
std::string runReportJson(const CommandLine& line, const MatchCounts& counts,
                          const RunDetails& details) {
    const std::vector<std::string>& operands = line.operands;
    const MatchOptions& options = line.options;
    const QJsonObject report{
        {"matches", static_cast<qint64>(counts.matches)},
        {"rest1", static_cast<qint64>(counts.rest1)},
        {"rest2", static_cast<qint64>(counts.rest2)},
        {"table1",
         table(operands[0], line.sheet1, details.sheetName1, details.column1, line.header1)},
        {"table2",
         table(operands[2], line.sheet2, details.sheetName2, details.column2, line.header2)},
        {"result", operands.size() == 5 ? QJsonValue(utf8(operands[4])) : QJsonValue()},
        {"options", QJsonObject{{"ignoreCase", options.ignoreCase},
                                {"ignoreSpace", options.ignoreSpace},
                                {"umlauts", options.umlauts},
                                {"wholeWords", options.wholeWords},
                                {"mode", utf8(modeName(options.mode))}}},
        {"locale",
         QJsonObject{{"name", textOrNull(details.locale)}, {"texts", utf8(details.language)}}},
    };
    return compact(report);
}

std::string failureJson(std::string_view code, std::string_view message) {
    return compact({{"error", QJsonObject{{"code", utf8(code)}, {"message", utf8(message)}}}});
}

} // namespace pairsheet
