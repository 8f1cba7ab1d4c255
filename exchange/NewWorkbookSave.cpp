#include "exchange/NewWorkbookSave.h"

#include "automation/Cancellation.h"
#include "exchange/ServerLifetime.h"

#include <cstdint>
#include <exception>

namespace pairsheet {

using automation::AutoObject;

namespace {

// xlWBATWorksheet: a new workbook with a single worksheet, passed as a 16-bit integer.
constexpr std::int16_t kNewWorksheetWorkbook = -4167;

} // namespace

bool saveNewWorkbook(const std::string& fileName,
                     const std::function<void(const AutoObject& app)>& fill) {
    AutoObject app(automation::createObject("Excel.Application"));
    // Alerts stay on for the save itself and are switched off only to quit without questions.
    // Both calls are tried even when the first fails, so the server is told to quit on every
    // path.
    ServerLifetime server([&] {
        std::exception_ptr failure;
        try {
            app.put("DisplayAlerts", false);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        try {
            app.call("Quit");
        } catch (const std::exception&) {
            if (!failure)
                failure = std::current_exception();
        }
        app.release();
        if (failure)
            std::rethrow_exception(failure);
    });
    app.put("Visible", false);
    app.getObject("Workbooks").call("Add", {kNewWorksheetWorkbook});
    fill(app);
    // A failed save must reach the user: its error leaves here, and the server quits on its way
    // out, so the window shows the reason instead of a success message.
    app.getObject("Workbooks").item(std::int32_t{1}).call("SaveAs", {fileName});
    // The server has saved the file, so a cancel that came meanwhile came too late to keep it
    // from being replaced: the save is done. The quit calls such a cancel refuses, and the
    // server it ends, are its doing and no failure of the save.
    try {
        server.quit();
    } catch (const std::exception&) {
        if (const auto cancellation = automation::Cancellation::current();
            !cancellation || !cancellation->isCancelled())
            throw;
    }
    return true;
}

} // namespace pairsheet
