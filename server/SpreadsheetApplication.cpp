/*
 * Sizes the cell limit from physical memory and wires it, the file system and the locale into a
 * fresh model, which the returned root object then shares.
 */
#include "server/SpreadsheetApplication.h"

#include "server/ServerObjects.h"

#include <unistd.h>

namespace pairsheet::server {

std::uint64_t valueCellLimit() {
    // sysconf reports failure as -1, so the values stay signed until checked.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Without an answer from the system, a machine of 4 GiB.
    const std::uint64_t memory =
        pages > 0 && pageSize > 0
            ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
            : std::uint64_t{4} << 30;
    // With the 4 GiB fallback, this is 1 GiB divided by the size of one Variant.
    return memory / 4 / sizeof(automation::Variant);
}

std::shared_ptr<automation::DispatchObject>
makeSpreadsheetApplication(std::uint64_t maxValueCells, FileSystemCalls& fileSystem) {
    auto app = std::make_shared<ApplicationModel>();
    app->maxValueCells = maxValueCells;
    // Only the address is kept, so the caller's object must outlive the application.
    app->fileSystem = &fileSystem;
    app->locale = automation::LocaleSettings::fromEnvironment();
    return std::make_shared<ApplicationObject>(std::move(app));
}

} // namespace pairsheet::server
