#pragma once

#include "platform/ClipboardWriting.h"
#include "platform/FolderPicking.h"
#include "platform/URLOpening.h"

#include <QPointer>
#include <QWidget>

namespace tovr {

// The desktop's own services: the default browser, the clipboard and a folder panel (the
// file manager's is platform/LiveFileRevealer.h).
class LiveURLOpener final : public URLOpening {
public:
    void open(const QUrl& url) override;
};

class LiveClipboard final : public ClipboardWriting {
public:
    void setText(const QString& text) override;
};

// A window-modal folder panel over `window`, opened with open(): no nested event loop. Its
// button says "Choose".
class LiveFolderPicker final : public FolderPicking {
public:
    // The system's own panel or one Qt draws. On a Mac the system's: what the person picks
    // there is the application's to read without a privacy prompt, where a drawn panel reads
    // Desktop, Documents, Downloads and each volume as the application, each with a prompt
    // (and lists nothing after a "Don't Allow"). Elsewhere Qt's, which shows the message
    // above the folders (a Mac's shows only the title).
    enum class Panel { system, drawn };
    static Panel panelOfThisSystem();

    explicit LiveFolderPicker(QWidget* window = nullptr, Panel panel = panelOfThisSystem())
        : window_(window), panel_(panel) {}
    void setWindow(QWidget* window) { window_ = window; }
    void pickFolder(const QString& message, const QString& startPath,
                    std::function<void(std::optional<QString>)> done) override;

private:
    QPointer<QWidget> window_;
    Panel panel_;
};

} // namespace tovr
