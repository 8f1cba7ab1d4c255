#include "SpreadsheetApplication.h"

#include "ServerObjects.h"

namespace pairsheet::server {

std::shared_ptr<automation::DispatchObject> makeSpreadsheetApplication() {
    auto app = std::make_shared<ApplicationModel>();
    app->locale = automation::LocaleSettings::fromEnvironment();
    return std::make_shared<ApplicationObject>(std::move(app));
}

} // namespace pairsheet::server
