/*
 * Makes the command-line product current and selects the Mac text layout, then builds root windows
 * over a given context, titled with that product's display name plus an optional suffix.
 */
#include "TovrinCliApp.h"

#include "model/ProductConfig.h"
#include "products/cli/CliProductConfig.h"
#include "shell/views/TOVRRootView.h"
#include "ui/views/Typography.h"

namespace tovr {

TovrinCliApp::TovrinCliApp() {
    ProductConfig::setCurrent(cliProduct());
    useMacTextLayout();
}

QWidget* TovrinCliApp::makeWindow(const ScreenContext& base, const QString& titleSuffix) const {
    auto* window = new TOVRRootView(base);
    window->setProperty("tovrTitleSuffix", titleSuffix);
    window->setWindowTitle(ProductConfig::current().displayName + titleSuffix);
    window->resize(720, 720);
    return window;
}

} // namespace tovr
