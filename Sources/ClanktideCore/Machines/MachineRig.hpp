#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace clanktide {

// A machine shown as a live 3-D render in a sprite: the combatant node poses it every frame and
// hides its own 2-D drawing while it has one. Machines without a loadable model get no rig and
// stay 2-D. Main thread only.
class MachineRig : public platform::scene::SpriteNode {
public:
    using Factory = std::function<std::shared_ptr<MachineRig>(BotKind, double detail)>;

    // The rig of `kind` at a drawing scale; none when the machine has no model, or while rigs
    // are switched off.
    static std::shared_ptr<MachineRig> make(BotKind kind, double detail);

    // Process-wide: with rigs off every machine is drawn in 2-D (the 2-D checks and sheets).
    static bool rigsEnabled();
    static void setRigsEnabled(bool enabled);
    // Replaces how rigs are built (tests hand in recording rigs); an empty factory restores the
    // game's own.
    static void setFactory(Factory factory);

    // Turns the model to `heading`, moves its weapon parts by `phase` and `cycle`, rolls its
    // wheels by `motion` model units and lifts it by `height` points; renders when due, at
    // once with `force`.
    virtual void pose(double heading, double phase, double cycle, double motion, double height,
                      bool force) = 0;
    // Hides the detached components and sheds skirt panels as health falls.
    virtual void damage(const std::unordered_set<std::string>& detached, double fraction) = 0;
    // Tints the paint with a cosmetic finish (none or an unknown id: no tint).
    virtual void finish(std::optional<std::string_view> finishID) = 0;
    // The model's extent in the rig's own coordinates, points.
    virtual platform::geometry::Rect projectedBounds() const = 0;

protected:
    MachineRig() = default;
    // A rig owns its renderer and model: it cannot be copied like plain nodes.
    platform::scene::NodePtr copySelf() const override { return Node::copySelf(); }
};

} // namespace clanktide
