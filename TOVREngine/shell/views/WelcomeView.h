#pragma once

#include "ui/ScreenContext.h"

#include <QWidget>

namespace tovr {

class ScreenScaffold;

// The root of the navigation stack: the product's greeting and the button that starts its
// flow, or the goal prompt for a product that asks for a goal first.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeView(const ScreenContext& context, QWidget* parent = nullptr);

    // Shows `sentence` (plain text; empty for none) under the greeting, and has it heard.
    void showNotice(const QString& sentence);

private:
    ScreenContext context_;
    ScreenScaffold* scaffold_ = nullptr;
    QString explainer_;
    QString notice_;
};

} // namespace tovr
