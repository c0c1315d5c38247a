/*
 * Turns a machine's 3-D model into a 2-D sprite with a drop shadow, rendering again only when
 * something visible has changed enough. make() checks that rendering is possible and build()
 * clones a cached template, sorts its nodes by name into groups and sets up the scene. After that
 * pose() moves the nodes and decides whether to render, while damage() and finish() only change
 * nodes or materials and set dirty_, so their effect appears at the next pose(). Services and
 * templates are shared by all rigs through one static state.
 */
#include "ClanktideCore/Machines/ModelRig.hpp"

#include "ClanktideCore/Log/SystemLog.hpp"
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Storage/Resources.hpp"

#include <glm/vec4.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>

namespace clanktide {

using platform::render::Node3D;
using platform::render::Node3DPtr;

namespace {

constexpr double pi = std::numbers::pi;

// Shared by the whole process. Templates are keyed by the kind's raw value; loggedFailures
// outlives a change of services, so a failure already logged stays quiet.
struct RigState {
    std::optional<RigServices> services;
    std::unordered_map<std::string, Node3DPtr> templates;
    std::set<std::string> loggedFailures;
};

RigState& state()
{
    static RigState s;
    return s;
}

// Truncated toward zero, saturated to the 64-bit range.
std::int64_t keyPart(double value)
{
    // The limits lie just inside 2^63 (about 9.223e18), so the cast cannot overflow. NaN would
    // slip past both comparisons, which is why pose() rejects non-finite input first.
    const double t = std::trunc(value);
    if (t >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

// Searching backwards from position 0 can match only at index 0, so the rest of the string is not
// scanned.
bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void logOnce(const std::string& key, const std::string& line)
{
    if (state().loggedFailures.insert(key).second) writeSystemLog(line);
}

} // namespace

std::string ModelRig::componentNodeName(std::string id)
{
    std::replace(id.begin(), id.end(), '.', '_');
    return id;
}

RigServices RigServices::standard(const std::optional<std::filesystem::path>& artFolder)
{
    RigServices s;
    // The folder is captured by value, because the function outlives the argument it came from.
    s.templateSource = [artFolder](BotKind kind) -> std::optional<platform::render::Model3D> {
        std::optional<std::filesystem::path> path;
        if (!artFolder)
            path = platform::storage::findResource(kind.rawValue(), "glb", "LauncherArt/Rigs");
        else if (auto file = *artFolder / "Rigs" / (std::string(kind.rawValue()) + ".glb"); exists(file))
            path = file;
        if (!path) return std::nullopt;
        return platform::render::GltfLoader::load(path->string());
    };
    s.environment = [artFolder]() -> std::shared_ptr<const platform::render::EnvironmentMap> {
        // One environment for each source, missing or not: the pre-filter is not cheap.
        static std::map<std::string, std::shared_ptr<const platform::render::EnvironmentMap>> maps;
        const std::string key = artFolder ? artFolder->string() : std::string();
        if (auto found = maps.find(key); found != maps.end()) return found->second;
        std::optional<std::filesystem::path> path;
        if (!artFolder)
            path = platform::storage::findResource("LauncherArt/gantry.hdr");
        else if (exists(*artFolder / "gantry.hdr"))
            path = *artFolder / "gantry.hdr";
        std::shared_ptr<const platform::render::EnvironmentMap> loaded;
        if (path) {
            try {
                loaded = platform::render::EnvironmentMap::load(path->string());
            } catch (const platform::render::EnvironmentError& error) {
                writeSystemLog(std::string("machine rigs: no environment light: ") + error.what());
            }
        }
        return maps[key] = loaded;
    };
    s.render =
        [](const platform::render::Scene3D& scene, const platform::render::RenderSettings3D& settings,
           platform::render::RenderOutput3D& output) -> std::shared_ptr<const platform::scene::Texture> {
        try {
            // A GPU failure becomes a null texture, so pose() keeps the image it already has. All
            // such failures share one log key, so only the first message is written.
            platform::render::Renderer3D::shared().render(scene, settings, output);
            return output.texture();
        } catch (const platform::gpu::GpuError& error) {
            logOnce("render", std::string("machine rigs: render failed: ") + error.what());
            return nullptr;
        }
    };
    s.clock = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    s.quality = [] { return GraphicsQuality::selected(); };
    s.available = [] {
        try {
            platform::gpu::GpuContext::shared();
            return true;
        } catch (const platform::gpu::GpuError&) {
            return false;
        }
    };
    return s;
}

// Templates came from the old source, so they go with it; rigs already built keep their clones but
// use the new services from their next pose. References obtained earlier from services() must not
// be kept across this call.
void ModelRig::setServices(std::optional<RigServices> services)
{
    state().services = std::move(services);
    state().templates.clear();
}

const RigServices& ModelRig::services()
{
    RigState& s = state();
    if (!s.services) s.services = RigServices::standard();
    return *s.services;
}

platform::render::RenderSettings3D ModelRig::settingsFor(GraphicsQuality quality, double units)
{
    // Scales above 2 get the larger image: at high quality, units 2 gives 336 pixels and units 2.5
    // gives 672, both with 4 samples and a 1024 shadow map.
    const bool garage = units > 2;
    switch (quality) {
    case GraphicsQuality::performance:
        return {garage ? 208 : 112, 1, 0};
    case GraphicsQuality::balanced:
        return {garage ? 440 : 192, 2, 512};
    case GraphicsQuality::high:
        return {garage ? 672 : 336, 4, 1024};
    }
    return {192, 2, 512};
}

double ModelRig::minimumInterval(GraphicsQuality quality)
{
    switch (quality) {
    case GraphicsQuality::performance:
        return 1.0 / 24;
    case GraphicsQuality::balanced:
        return 1.0 / 30;
    case GraphicsQuality::high:
        return 1.0 / 60;
    }
    return 1.0 / 30;
}

std::shared_ptr<ModelRig> ModelRig::make(BotKind kind, double detail)
{
    const RigServices& s = services();
    // units_ takes this value and pose() divides by it, so zero must not get through.
    if (!std::isfinite(detail) || detail <= 0) return nullptr;
    if (s.available && !s.available()) return nullptr;
    // The constructor is private, so make_shared could not reach it.
    std::shared_ptr<ModelRig> rig(new ModelRig);
    if (!rig->build(kind, detail)) return nullptr;
    return rig;
}

bool ModelRig::build(BotKind kind, double detail)
{
    const RigServices& s = services();
    const std::string id(kind.rawValue());
    auto& templates = state().templates;
    // One load serves every later rig of the kind. The cached root is only cloned, never posed, so
    // one rig's pose or damage does not carry over to the next.
    auto cached = templates.find(id);
    if (cached == templates.end()) {
        std::optional<platform::render::Model3D> loaded;
        try {
            loaded = s.templateSource ? s.templateSource(kind) : std::nullopt;
        } catch (const platform::render::GltfError& error) {
            logOnce("load:" + id, std::string("machine rigs: ") + error.what());
            return false;
        }
        if (!loaded || !loaded->root) return false; // nothing cached: a later attempt looks again
        cached = templates.emplace(id, loaded->root).first;
    }

    // Steps 1 and 3–5: the sprite, its shadow and the model.
    model_ = cached->second->clone();
    units_ = detail;
    // The camera looks down at a slant, which shortens ground depth by 170 / 208.1; stretching the
    // height by the inverse restores it. At units 1 the sprite is 156 by about 191.
    // projectedBounds() relies on the same ratio.
    setSize({156 * units_, 156 * units_ * std::hypot(170.0, 120.0) / 170});
    setColor(platform::graphics::Color::rgb(0, 0, 0, 0));
    shadow_ = platform::scene::SpriteNode::make(platform::graphics::Color::rgb(0, 0, 0),
                                                {1.01 * size().width, 0.78 * size().height});
    shadow_->setColorBlendFactor(1);
    shadow_->setZPosition(-1);
    // Until a render succeeds an untextured shadow would be a black box.
    shadow_->setHidden(true);
    addChild(shadow_);

    // Step 6: the scene and its environment.
    scene_.root = Node3D::make();
    // The model hangs below a separate root, so pose() can turn and lift it while the camera and
    // lights stay fixed.
    scene_.root->addChild(model_);
    scene_.environment = s.environment ? s.environment() : nullptr;
    scene_.environmentIntensity = 0.9f;

    // Steps 7 and 8: classification, paint copied first.
    model_->forEachDescendant([this](Node3D& node) {
        // Each rig tints its own copies, so finish() leaves the materials they were copied from
        // unchanged. This runs before the name test below, so unnamed nodes get their copies too.
        bool hasPaint = false;
        for (const auto& m : node.materials)
            hasPaint |= m && m->name == "paint";
        if (hasPaint)
            for (auto& m : node.materials)
                if (m && m->name == "paint") {
                    m = std::make_shared<platform::render::Material3D>(*m);
                    paint_.push_back(m);
                }
        if (node.name.empty() || node.name.find("__") != std::string::npos) return;
        // These are plain pointers into the tree that model_ owns, valid only while it keeps those
        // nodes. If a name occurs twice, the later node wins here, though the lists below take
        // both.
        groups_[node.name] = &node;
        if (node.name.find("_wheel_") != std::string::npos) wheels_.push_back(&node);
        if (startsWith(node.name, "Skirt")) skirts_.push_back(&node);
        // pose() picks each node's motion by these names; a "Blade" name it does not list spins
        // about x with the phase.
        if (startsWith(node.name, "Blade") || node.name == "Hammer" || node.name == "JawLeft" ||
            node.name == "JawRight" || node.name == "Flip" || node.name == "Carriage")
            moving_.push_back(&node);
    });
    // damage() hides skirts from the front of this list, so the order decides which go first. It
    // compares text: "Skirt10" comes before "Skirt2".
    std::stable_sort(skirts_.begin(), skirts_.end(),
                     [](const Node3D* a, const Node3D* b) { return a->name < b->name; });

    // Steps 9–11: camera and lights; the key light's shadows wait for the first render.
    scene_.camera = {{0, 170, 120}, {0, 0, 0}, {0, 1, 0}, 78, 1, 500};
    scene_.key = {{-70, 130, 100}, 0.84f, false, 512, 90, 10, 340, 0.52f};
    scene_.fill = {{55, 55, -85}, 0.52f, false, 512, 90, 10, 340, 0};
    scene_.ambient = 0.22f;
    return true;
}

void ModelRig::pose(double heading, double phase, double cycle, double motion, double height, bool force)
{
    // The whole call is dropped, as wheelTravel_ accumulates and a single NaN would stay in it for
    // good.
    if (!std::isfinite(heading) || !std::isfinite(phase) || !std::isfinite(cycle) || !std::isfinite(motion) ||
        !std::isfinite(height))
        return;

    // Step 1: the sprite stays upright; the heading turns the model inside the scene.
    setZRotation(-heading);
    model_->euler.y = float(heading);
    // Height is in sprite points and the model in its own units: 12 points at units 2 lift it by
    // 6.
    model_->position.y = float(height / units_);

    // Step 2: wheels.
    wheelTravel_ = std::fmod(wheelTravel_ + 0.125 * motion, 2 * pi);
    for (Node3D* wheel : wheels_)
        wheel->euler.x = float(wheelTravel_);

    // Step 3: the weapon.
    const double m = std::sin(pi * cycle);
    // m runs 0, 1, 0 as cycle goes 0, 0.5, 1. The carriage thus swings from -0.55 to 0.55 and
    // back, the flip reaches -0.65 and the jaws 0.38 either way. With a carriage, the X blades
    // make two full turns per cycle instead of following the phase.
    const bool hasCarriage = groups_.count("Carriage") > 0;
    for (Node3D* node : moving_) {
        const std::string& name = node->name;
        if (name == "Carriage")
            node->euler.y = float(1.1 * m * m - 0.55);
        else if (name == "BladeXLeft" || name == "BladeXRight")
            node->euler.x = float(hasCarriage ? 4 * pi * cycle : phase);
        else if (name == "BladeY" || name == "Hammer")
            node->euler.y = float(phase);
        else if (name == "Flip")
            node->euler.x = float(-0.65 * m);
        else if (name == "JawLeft")
            node->euler.y = float(0.38 * m);
        else if (name == "JawRight")
            node->euler.y = float(-0.38 * m);
        else
            node->euler.x = float(phase);
    }

    // Steps 4–6: the pose key and the throttle.
    const std::array<std::int64_t, 4> key{keyPart(heading * 120), keyPart(phase * 48),
                                          keyPart(wheelTravel_ * 5), keyPart(height)};
    const RigServices& s = services();
    const double now = s.clock ? s.clock() : 0;
    const GraphicsQuality quality = s.quality ? s.quality() : GraphicsQuality(GraphicsQuality::balanced);
    // An image lost with its context is rendered again at once.
    if (output_.isLost()) dirty_ = true;
    // A new quality, or dirty_, skips both tests below and renders at once.
    if (lastQuality_ && *lastQuality_ == quality && !dirty_) {
        // Changes too small to alter the truncated key cost nothing: heading 0.500 and 0.505 both
        // give 60, while 0.51 gives 61. This comes before force, which lifts only the time limit.
        if (lastPose_ && *lastPose_ == key) return;
        // lastPose_ keeps the pose last accepted, so a pose held back here still counts as new on
        // a later call.
        if (!force && now - lastRender_ < minimumInterval(quality)) return;
    }

    // Step 7: shadows by quality.
    if (!lastQuality_ || *lastQuality_ != quality) {
        scene_.key.castsShadow = quality != GraphicsQuality::performance;
        scene_.key.shadowMapSize = quality == GraphicsQuality::high ? 1024 : 512;
        lastQuality_ = quality;
    }

    // Step 8: render into the sprite and its shadow.
    platform::render::RenderSettings3D settings = settingsFor(quality, units_);
    if (!scene_.key.castsShadow) settings.shadowMapSize = 0;
    if (auto texture = s.render ? s.render(scene_, settings, output_) : nullptr) {
        // The output normally hands back the same texture object with new contents, so it is
        // assigned only when the object differs.
        if (texture != this->texture()) {
            setTexture(texture);
            shadow_->setTexture(texture);
        }
        shadow_->setHidden(false);
    }

    // Step 9: the shadow drifts down and right, and fades, as the machine is lifted.
    shadow_->setPosition({0.34 * height + 4.8 * units_, -(0.28 * height + 5.8 * units_)});
    // At height 10 the opacity is 0.39; from about 28 it stays at 0.23.
    shadow_->setAlpha(std::max(0.48 - 0.009 * height, 0.23));

    // Set even if the render gave null, so the next attempt waits for a new key, a new quality or
    // dirty_.
    dirty_ = false;
    lastPose_ = key;
    lastRender_ = now;
}

void ModelRig::damage(const std::unordered_set<std::string>& detached, double fraction)
{
    if (detached != detached_) {
        // Going through old and new ids together hides parts just lost and shows again those that
        // were restored.
        std::unordered_set<std::string> all = detached_;
        all.insert(detached.begin(), detached.end());
        for (const std::string& id : all) {
            const bool hide = detached.count(id) > 0;
            if (auto found = groups_.find(componentNodeName(id)); found != groups_.end())
                found->second->hidden = hide;
            // The weapon's nodes do not carry these ids as names, so losing the component hides
            // the whole moving_ list.
            if (endsWith(id, ".actuator.primary") || endsWith(id, ".primary.passive-wedge"))
                for (Node3D* node : moving_)
                    node->hidden = hide;
        }
        dirty_ = true;
        detached_ = detached;
    }
    if (!std::isfinite(fraction)) fraction = 1;
    // One skirt goes for each full fifth of health lost: fraction 0.75 gives 1.25, so 1, and 0.5
    // gives 2. The clamp covers fractions above 1 and models with fewer than five skirts.
    int k = static_cast<int>((1 - std::max(fraction, 0.0)) * 5);
    k = std::clamp(k, 0, static_cast<int>(skirts_.size()));
    if (k == shed_) return;
    for (std::size_t i = 0; i < skirts_.size(); ++i)
        skirts_[i]->hidden = static_cast<int>(i) < k;
    dirty_ = true;
    shed_ = k;
}

void ModelRig::finish(std::optional<std::string_view> finishID)
{
    // The tint is converted from sRGB to linear before it goes into the materials. It replaces the
    // previous multiply, so repeated calls do not build up.
    const platform::graphics::Color tint = BotSurfaceArt::paintTint(finishID);
    const glm::vec3 multiply(platform::render::linearFromSrgb(tint.red),
                             platform::render::linearFromSrgb(tint.green),
                             platform::render::linearFromSrgb(tint.blue));
    for (const auto& m : paint_)
        m->multiply = multiply;
    dirty_ = true;
}

platform::geometry::Rect ModelRig::projectedBounds() const
{
    platform::geometry::Rect bounds = platform::geometry::Rect::null();
    model_->forEachDescendant([&](const Node3D& node) {
        if (!node.mesh) return;
        const platform::render::Bounds3D b = node.localBounds();
        if (b.empty) return;
        // The three bits of corner choose min or max for x, y and z: corner 5 takes max x, min y
        // and max z.
        for (int corner = 0; corner < 8; ++corner) {
            glm::vec3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                        corner & 4 ? b.max.z : b.min.z};
            glm::vec3 q = node.convertToScene(p);
            // This follows the camera's slant, with depth at full scale and height at 120/170. At
            // units 2 the point (10, 17, 5) lands at (20, 14).
            const double x = units_ * q.x, y = units_ * (q.y * 120.0 / 170.0 - q.z);
            bounds = bounds.united({{x, y}, {0.01, 0.01}});
        }
    });
    // Stays the null rectangle when no node has a mesh with bounds.
    return bounds;
}

} // namespace clanktide
