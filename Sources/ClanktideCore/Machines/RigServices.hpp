#pragma once

#include "ClanktideCore/Machines/GraphicsQuality.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Render3D/EnvironmentMap.hpp"
#include "Platform/Render3D/GltfLoader.hpp"
#include "Platform/Render3D/Renderer3D.hpp"
#include "Platform/Render3D/Scene3D.hpp"
#include "Platform/Scene/Texture.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace clanktide {

// What a rendered rig needs from the world, so its logic runs headless under tests.
struct RigServices {
    // The machine's model; none when it has no file. Throws GltfError for a file that does not load.
    std::function<std::optional<platform::render::Model3D>(BotKind)> templateSource;
    // The environment light, or none.
    std::function<std::shared_ptr<const platform::render::EnvironmentMap>()> environment;
    // Renders the scene into the rig's own output and hands back the texture the sprite shows (the
    // output's, the same object at every render); null when the render failed.
    std::function<std::shared_ptr<const platform::scene::Texture>(const platform::render::Scene3D&,
                                                                  const platform::render::RenderSettings3D&,
                                                                  platform::render::RenderOutput3D&)>
        render;
    // Seconds of the process's monotonic uptime.
    std::function<double()> clock;
    // The quality setting, read at every pose.
    std::function<GraphicsQuality()> quality;
    // Whether anything can be rendered at all (a GPU context can be made).
    std::function<bool()> available;

    // The game's own: files from the resources, the shared 3-D pass, the saved setting. With a folder,
    // the rigs and the environment come from that launcher-art folder instead (the generator's full
    // output, which holds rigs the game does not ship).
    static RigServices standard(const std::optional<std::filesystem::path>& artFolder = std::nullopt);
};

} // namespace clanktide
