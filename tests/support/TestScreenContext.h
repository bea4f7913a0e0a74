/*
 * Builds a ScreenContext for screen tests around the given services. The object owns a navigation,
 * a profile, an in-memory defaults store and fake desktop services, then points its context at
 * them. A test reads or drives those members directly while the screen under test sees them only
 * through the context.
 */
#pragma once

#include "support/FakeDesktop.h"
#include "support/FakeSystemEnvironment.h"
#include "support/MemoryKeyValueStore.h"

#include "ui/ScreenContext.h"

#include <memory>

namespace tovr::test {

// A window's worth of screen context for tests: the given services, a navigation and a
// profile of its own, user defaults in memory and desktop services that record.
class TestScreenContext {
public:
    explicit TestScreenContext(AppServices services,
                               std::shared_ptr<const SystemEnvironment> environment = nullptr)
        : navigation(std::make_unique<AppNavigation>()),
          profile(std::make_unique<SystemProfileState>()),
          userDefaults(std::make_shared<MemoryKeyValueStore>()),
          urlOpener(std::make_shared<FakeURLOpener>()),
          clipboard(std::make_shared<FakeClipboard>()),
          folderPicker(std::make_shared<FakeFolderPicker>()),
          fileRevealer(std::make_shared<FakeFileRevealer>()), context(std::move(services)) {
        // The context gets bare pointers to navigation and profile, so neither it nor any copy of
        // it may outlive this object.
        context.navigation = navigation.get();
        context.profile = profile.get();
        context.userDefaults = userDefaults;
        // With no environment given, a fake one is used with SHELL set to /bin/zsh and system
        // version 14.5.0.
        context.environment = environment ? std::move(environment)
                                          : std::make_shared<FakeSystemEnvironment>(
                                                QMap<QString, QString>{{"SHELL", "/bin/zsh"}},
                                                OperatingSystemVersion{14, 5, 0});
        context.urlOpener = urlOpener;
        context.clipboard = clipboard;
        context.folderPicker = folderPicker;
        context.fileRevealer = fileRevealer;
    }

    // These are kept as their concrete fake types so a test can inspect what was opened, copied or
    // picked without casting.
    std::unique_ptr<AppNavigation> navigation;
    std::unique_ptr<SystemProfileState> profile;
    std::shared_ptr<MemoryKeyValueStore> userDefaults;
    std::shared_ptr<FakeURLOpener> urlOpener;
    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<FakeFolderPicker> folderPicker;
    std::shared_ptr<FakeFileRevealer> fileRevealer;
    // The context is declared last, so it is built after the members it points at and destroyed
    // before them.
    ScreenContext context;
};

} // namespace tovr::test
