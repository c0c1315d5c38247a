#pragma once

#include "Clanktide/App/AppDelegate.hpp"
#include "Clanktide/App/ArenaSceneBridge.hpp"

#include <filesystem>

namespace clanktide::testing {

// The controller's services with the real match scene and settings kept in `folder`; nothing ends
// the test process.
inline AppDelegate::Services realSceneServices(const std::filesystem::path& folder)
{
    AppDelegate::Services services;
    services.defaults =
        platform::storage::UserDefaults(platform::storage::UserDefaults::standardSuiteName, folder);
    services.preferences =
        PlayerPreferences(platform::storage::UserDefaults(PlayerPreferences::suiteName, folder));
    services.makeScene = [](platform::geometry::Size size,
                            bool reduced) -> std::shared_ptr<ArenaSceneControl> {
        return ArenaSceneBridge::make(size, reduced);
    };
    services.terminate = [](int) {};
    return services;
}

} // namespace clanktide::testing
