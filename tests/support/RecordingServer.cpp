/*
 * Stands in for the automation server with objects that consist of a name and a pointer to one
 * shared script. A call on such an object is turned into a log line by describe, shown to the
 * test's callback, failed if the script says so, and otherwise answered from the member and the
 * object's name. An answer is either a script value or a new object that shares the same script,
 * so one log holds the calls on all objects in order. RecordingServer registers the root object's
 * factory and takes it away again when destroyed.
 */
#include "tests/support/RecordingServer.h"

#include <cstdio>

namespace pairsheet::test {

using automation::AutomationError;
using automation::InvokeKind;
using automation::Variant;

namespace {

class RecordedObject : public automation::DispatchObject {
public:
    RecordedObject(std::string name, std::shared_ptr<RecordingScript> script)
        : name_(std::move(name)), script_(std::move(script)) {}

    const std::string& name() const { return name_; }

    // The line is logged before anything can throw, so a refused call appears in the log too.
    // duringCall runs before failOn is read, so a callback can still make the very call it was
    // told about fail.
    Variant invoke(std::string_view member, InvokeKind kind,
                   std::span<const Variant> args) override {
        std::string line = kind == InvokeKind::PropertyGet   ? "get "
                           : kind == InvokeKind::PropertyPut ? "put "
                                                             : "call ";
        line += name_ + "." + std::string(member) + "(";
        for (std::size_t i = 0; i < args.size(); ++i)
            line += (i ? ", " : "") + describe(args[i]);
        line += ")";
        script_->log.push_back(line);
        if (script_->duringCall)
            script_->duringCall(line);
        // Matches by prefix: "call Workbooks.Open" hits that call with any arguments. The empty
        // test is needed because every line starts with an empty text. Nothing here resets failOn,
        // so later matching calls fail as well.
        if (!script_->failOn.empty() && line.starts_with(script_->failOn))
            throw AutomationError(script_->failCode, script_->failDescription);
        return answer(member, kind, args);
    }

private:
    Variant object(const std::string& name) const {
        return std::shared_ptr<automation::DispatchObject>(
            std::make_shared<RecordedObject>(name, script_));
    }

    // The order of the tests matters: Add on "Worksheets" must be caught before the general Add,
    // which gives a Workbook, and "Found" before the general Row and Column, which give the last
    // used cell.
    Variant answer(std::string_view member, InvokeKind kind, std::span<const Variant> args) {
        if (kind == InvokeKind::PropertyPut) {
            // In a put the new value is the last argument, after any indices, so args must not be
            // empty here.
            if (member == "Value")
                script_->written = args.back();
            return {};
        }
        if (member == "Workbooks")
            return object("Workbooks");
        if (name_ == "Worksheets" && (member == "Item" || member == "Add"))
            return object("Worksheet");
        if (member == "ActiveWindow")
            return object("Window");
        if (member == "Open" || member == "Add" || (name_ == "Workbooks" && member == "Item"))
            return object("Workbook");
        if (member == "WorkSheets")
            return object("Worksheets");
        if (member == "Cells")
            return object("Cells");
        if (member == "SpecialCells")
            return object("LastCell");
        if (member == "ActiveCell")
            return object("ActiveCell");
        if (name_ == "Cells" && member == "Item")
            return object("Cell");
        if (member == "Find")
            return script_->lastValueRow > 0 ? object("Found") : Variant();
        if (name_ == "Found")
            return member == "Row" ? script_->lastValueRow : script_->lastValueColumn;
        if (member == "Range")
            return object("Range");
        if (member == "Row")
            return script_->lastRow;
        if (member == "Column")
            return script_->lastColumn;
        if (member == "Value")
            return script_->values;
        if (name_ == "Worksheet" && member == "Name")
            return script_->sheetName;
        // An unlisted member succeeds with a default Variant and leaves its trace only in the log.
        return {};
    }

    std::string name_;
    std::shared_ptr<RecordingScript> script_;
};

} // namespace

std::string dumpBlock(const Variant& block) {
    const auto& array = block.toArray();
    std::string out;
    for (std::uint32_t r = 1; r <= array->rows(); ++r) {
        for (std::uint32_t c = 1; c <= array->columns(); ++c)
            out += (c > 1 ? "|" : "") + array->at(r, c).toStringValue();
        out += '\n';
    }
    return out;
}

std::string describe(const Variant& value) {
    using automation::VariantType;
    const std::string type = automation::variantTypeName(value.type());
    switch (value.type()) {
    case VariantType::Empty:
        return type;
    case VariantType::Int16:
        return type + ":" + std::to_string(value.toInt16());
    case VariantType::Int32:
        return type + ":" + std::to_string(value.toInt32());
    case VariantType::Boolean:
        return type + (value.toBoolean() ? ":true" : ":false");
    case VariantType::String:
        return type + ":" + value.toStringValue();
    case VariantType::Error:
        // A left-out argument is an Error value too, so it is tested before the code is printed.
        return value.isMissing()
                   ? type + ":missing"
                   : type + ":" + std::to_string(value.get<automation::ErrorValue>()->code);
    case VariantType::Object: {
        // Gives "?" for a null pointer or an object of another class.
        const auto* recorded = dynamic_cast<const RecordedObject*>(value.toObject().get());
        return type + ":" + (recorded ? recorded->name() : "?");
    }
    case VariantType::Array:
        return type + ":" + std::to_string(value.toArray()->rows()) + "x" +
               std::to_string(value.toArray()->columns());
    default: {
        char buffer[64];
        // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 2.0 as 2.
        std::snprintf(buffer, sizeof buffer, "%s:%.15g", type.c_str(), value.toDouble());
        return buffer;
    }
    }
}

RecordingServer::RecordingServer() : script_(std::make_shared<RecordingScript>()) {
    // The factory holds the script itself, not this object, so objects a client still keeps remain
    // usable after the server is gone.
    automation::registerServer("Excel.Application", [script = script_] {
        return std::make_shared<RecordedObject>("Application", script);
    });
}

RecordingServer::~RecordingServer() {
    automation::unregisterServer("Excel.Application");
}

// Needs at least one row, and no row longer than the first, whose length sets the block's width.
// Two rows of three give lastRow 2 and lastColumn 3. What Find reports is left as it was.
void RecordingServer::setSheet(const std::vector<std::vector<Variant>>& rows) {
    script_->lastRow = static_cast<int>(rows.size());
    script_->lastColumn = static_cast<int>(rows.front().size());
    auto block = std::make_shared<automation::VariantArray>(rows.size(), rows.front().size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            block->at(r + 1, c + 1) = rows[r][c];
    script_->values = block;
}

} // namespace pairsheet::test
