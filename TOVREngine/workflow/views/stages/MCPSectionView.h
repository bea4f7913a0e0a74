#pragma once

#include "workflow/stages/MCPSection.h"
#include "workflow/views/StageSectionView.h"

#include <QMap>

class QCheckBox;
class QPushButton;

namespace tovr {

class SecretField;

class URLOpening;

// The MCP servers to tick, an optional API key for those that take one, a link to more,
// and "Add selected".
class MCPSectionView : public StageSectionView {
    Q_OBJECT

public:
    MCPSectionView(MCPSection section, std::shared_ptr<URLOpening> urlOpener,
                   QWidget* parent = nullptr);

    void render(const QList<SetupRemediation>& fixes, bool canAct) override;
    DiskRead diskRead() override { return section_.diskRead(); }

private:
    struct RowWidgets {
        QCheckBox* box = nullptr;
        QLabel* caption = nullptr;
        QLabel* disclosure = nullptr;
        SecretField* key = nullptr;
    };
    void renderRows();

    MCPSection section_;
    QMap<QString, RowWidgets> rows_; // by slug
    QLabel* noAgent_ = nullptr;
    QPushButton* add_ = nullptr;
    bool canAct_ = false;
};

} // namespace tovr
