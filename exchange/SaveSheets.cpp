/*
 * Checks every sheet against the limits of the target format, then hands saveNewWorkbook a
 * callback that fills the new workbook. The callback works sheet by sheet, and each round leaves
 * its sheet behind as the anchor for the next.
 */
#include "exchange/SaveSheets.h"

#include "exchange/NewWorkbookSave.h"
#include "exchange/SaveWorkbook.h"
#include "workbook/SaveFormat.h"

#include <cstdint>
#include <filesystem>

namespace pairsheet {

using automation::AutoObject;
using automation::Variant;

bool SaveSheetsToWorkbook(const std::vector<HeaderedSheet>& sheets, const std::string& fileName) {
    const workbook::SaveFormat format = workbook::saveFormatFor(fileName);
    const std::string name = std::filesystem::path(fileName).filename().string();
    workbook::checkSheetCountFits(format, name, sheets.size());
    for (const HeaderedSheet& sheet : sheets)
        workbook::checkResultFits(format, name, sheet.cells->rows(), sheet.cells->columns());

    return saveNewWorkbook(fileName, [&](const AutoObject& app) {
        const AutoObject worksheets =
            app.getObject("Workbooks").item(std::int32_t{1}).getObject("WorkSheets");
        // Empty only in the first round. Add takes Before and After by position, so Before is
        // passed as missing to make the previous sheet count as After.
        AutoObject previous;
        for (const HeaderedSheet& sheet : sheets) {
            // The new workbook's one sheet takes the first; each further one goes after the last.
            const AutoObject current =
                previous ? AutoObject(worksheets.call(
                               "Add", {Variant::missing(), Variant(previous.object())}))
                         : worksheets.item(std::int32_t{1});
            current.put("Name", sheet.name);
            const auto rows = static_cast<int>(sheet.cells->rows());
            const auto columns = static_cast<int>(sheet.cells->columns());
            // Three rows of two columns give A1 to B3.
            const AutoObject range =
                current.getObject("Range", {CellRef(1, 1), CellRef(rows, columns)});
            range.put("Value", std::make_shared<automation::VariantArray>(sheet.cells));
            // The split and freeze act on the sheet the window shows, so this one must be active
            // first.
            current.call("Activate");
            const AutoObject window = app.getObject("ActiveWindow");
            window.put("SplitRow", std::int32_t{1});
            // Freezes at the split just set, so SplitRow has to come first.
            window.put("FreezePanes", true);
            // Without arguments this toggles the buttons; on a new sheet it turns them on.
            range.call("AutoFilter");
            previous = current;
        }
    });
}

} // namespace pairsheet
