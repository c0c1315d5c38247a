#pragma once

#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/RigServices.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace clanktide {

// The rig rendered from a machine's 3-D model: a clone of the machine's template, posed, damaged
// and tinted in a private scene, and rendered into its own sprite and drop shadow.
class ModelRig final : public MachineRig {
public:
    // None when the machine has no loadable model or nothing can be rendered.
    static std::shared_ptr<ModelRig> make(BotKind kind, double detail);

    // Replaces the services (tests); also starts a new template cache. Empty restores the game's own.
    static void setServices(std::optional<RigServices> services);
    static const RigServices& services();

    void pose(double heading, double phase, double cycle, double motion, double height, bool force) override;
    void damage(const std::unordered_set<std::string>& detached, double fraction) override;
    void finish(std::optional<std::string_view> finishID) override;
    platform::geometry::Rect projectedBounds() const override;

    // Read by tests and the garage.
    const platform::render::Node3DPtr& model() const { return model_; }
    const std::shared_ptr<platform::scene::SpriteNode>& shadow() const { return shadow_; }
    const std::map<std::string, platform::render::Node3D*>& groups() const { return groups_; }
    const std::vector<platform::render::Node3D*>& skirts() const { return skirts_; }
    const std::vector<platform::render::MaterialPtr>& paint() const { return paint_; }
    const platform::render::Scene3D& scene() const { return scene_; }
    double wheelTravel() const { return wheelTravel_; }
    bool isDirty() const { return dirty_; }
    // Where the game's renders go; its texture is the sprite's.
    const platform::render::RenderOutput3D& output() const { return output_; }

    // The node name of a component id: every "." becomes "_".
    static std::string componentNodeName(std::string id);

    // Square render size, samples and shadow map for a quality at a drawing scale.
    static platform::render::RenderSettings3D settingsFor(GraphicsQuality quality, double units);
    // Shortest time between two renders that are not forced.
    static double minimumInterval(GraphicsQuality quality);

private:
    ModelRig() = default;
    bool build(BotKind kind, double detail);

    std::shared_ptr<platform::scene::SpriteNode> shadow_;
    platform::render::Node3DPtr model_;
    std::vector<platform::render::Node3D*> wheels_;
    std::vector<platform::render::Node3D*> moving_;
    std::map<std::string, platform::render::Node3D*> groups_;
    std::vector<platform::render::Node3D*> skirts_;
    double wheelTravel_ = 0;
    std::vector<platform::render::MaterialPtr> paint_;
    std::unordered_set<std::string> detached_;
    int shed_ = 0;
    double units_ = 1;
    platform::render::Scene3D scene_;
    platform::render::RenderOutput3D output_;
    std::optional<GraphicsQuality> lastQuality_;
    bool dirty_ = true;
    double lastRender_ = 0;
    std::optional<std::array<std::int64_t, 4>> lastPose_;
};

} // namespace clanktide
