#include "cli/RunReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pairsheet {

namespace {

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject table(const std::string& file, const std::optional<std::string>& sheet, int column,
                  bool header) {
    return {{"file", utf8(file)},
            {"sheet", sheet ? QJsonValue(utf8(*sheet)) : QJsonValue()},
            {"column", column},
            {"header", header}};
}

} // namespace

std::string runReportJson(const CommandLine& line, const MatchCounts& counts, int column1,
                          int column2) {
    const std::vector<std::string>& operands = line.operands;
    const MatchOptions& options = line.options;
    const QJsonObject report{
        {"matches", static_cast<qint64>(counts.matches)},
        {"rest1", static_cast<qint64>(counts.rest1)},
        {"rest2", static_cast<qint64>(counts.rest2)},
        {"table1", table(operands[0], line.sheet1, column1, line.header1)},
        {"table2", table(operands[2], line.sheet2, column2, line.header2)},
        {"result", operands.size() == 5 ? QJsonValue(utf8(operands[4])) : QJsonValue()},
        {"options", QJsonObject{{"ignoreCase", options.ignoreCase},
                                {"ignoreSpace", options.ignoreSpace},
                                {"umlauts", options.umlauts},
                                {"wholeWords", options.wholeWords},
                                {"mode", utf8(modeName(options.mode))}}},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace pairsheet
