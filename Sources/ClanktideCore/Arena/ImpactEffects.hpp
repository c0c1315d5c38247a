#pragma once

#include "ClanktideCore/Model/Catalog/WeaponKind.hpp"
#include "ClanktideCore/Model/Damage/ComponentDamageEvent.hpp"
#include "ClanktideCore/Model/Match/MechanicsPresentationSnapshot.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace clanktide {

// Everything short-lived that contact leaves in the arena: spark and chip bursts with a glint where
// something hits, chunks breaking off damaged components, and mirrors of the debris lying on the
// floor. Arena world coordinates. Every node is made here and reused round-robin from four fixed
// pools, and every spread, speed and life is a function of the emission counter and the index in
// the burst, so the same calls always draw the same picture. Nothing is read back by the match.
class ImpactEffects : public platform::scene::Node {
public:
    static constexpr std::size_t fragmentCount = 48;
    static constexpr std::size_t glintCount = 8;
    static constexpr std::size_t chunkCount = 16;
    static constexpr std::size_t mirrorCount = 8;

    struct Fragment {
        std::shared_ptr<platform::scene::SpriteNode> node;
        platform::geometry::Vector velocity; // points per second
        double spin = 0;                     // radians per second
        double life = 0;                     // seconds left; live while above 0
        double total = 1;                    // life at emission
        bool isSpark = true;
    };

    struct ContactGlint {
        std::shared_ptr<platform::scene::SpriteNode> node;
        double life = 0;
        double total = 1;
    };

    struct Chunk {
        std::shared_ptr<platform::scene::ShapeNode> node;
        platform::geometry::Vector velocity;
        double spin = 0;
        double age = restSeconds + 1; // expired
        double flight = 0;            // seconds of flight before it rests
        bool isLive() const { return age < flight + restSeconds; }
    };

    struct BlockingMirror {
        std::shared_ptr<platform::scene::ShapeNode> node;
        std::optional<std::uint64_t> id; // the debris body shown; none for a free slot
        PolygonList polygons;            // what the node's path was built from
    };

    // A chunk lies opaque this long after landing, fading out over its last second.
    static constexpr double restSeconds = 7;

    ImpactEffects();
    static std::shared_ptr<ImpactEffects> make() { return std::make_shared<ImpactEffects>(); }

    // One burst and one glint at a contact point; nothing for a non-finite point. `direction`
    // aims the burst when it is finite and longer than 0.001; `scale` sizes it (0.25…4, 1 when not
    // finite).
    void emit(platform::geometry::Point at, WeaponKind weapon, bool reducedMotion,
              std::optional<platform::geometry::Vector> direction = std::nullopt, double scale = 1);

    // Brings the debris mirrors and the chunks in line with the match's mechanics: a new round id
    // forgets everything first, and each component event of the round becomes chunks once.
    void apply(const MechanicsPresentationSnapshot& snapshot, bool reducedMotion);

    // Moves, fades and retires everything live; a negative or non-finite dt moves nothing.
    void advance(double dt, bool reducedMotion);

    // Hides everything and forgets the round.
    void reset();

    // The glint texture, shared with the combatant's hit flash.
    static const std::shared_ptr<const platform::scene::Texture>& flashTexture();

    const std::array<Fragment, fragmentCount>& fragments() const { return fragments_; }
    const std::array<ContactGlint, glintCount>& glints() const { return glints_; }
    const std::array<Chunk, chunkCount>& chunks() const { return chunks_; }
    const std::array<BlockingMirror, mirrorCount>& mirrors() const { return mirrors_; }
    std::size_t chunkCursor() const { return chunkCursor_; }
    std::optional<std::uint64_t> presentationRoundID() const { return presentationRoundID_; }
    std::optional<std::uint64_t> lastEventID() const { return lastEventID_; }
    std::size_t cursor() const { return cursor_; }
    std::size_t glintCursor() const { return glintCursor_; }
    std::uint64_t serial() const { return serial_; }

private:
    void emitMaterial(const ComponentDamageEvent& event, bool reducedMotion);
    void updateMirrors(const std::vector<DebrisSnapshot>& debris);
    void freeMirror(BlockingMirror& mirror);

    std::array<Fragment, fragmentCount> fragments_;
    std::array<ContactGlint, glintCount> glints_;
    std::array<BlockingMirror, mirrorCount> mirrors_;
    std::array<Chunk, chunkCount> chunks_;
    std::size_t chunkCursor_ = 0;
    std::optional<std::uint64_t> presentationRoundID_;
    std::optional<std::uint64_t> lastEventID_;
    std::size_t cursor_ = 0;
    std::size_t glintCursor_ = 0;
    std::uint64_t serial_ = 0;

    // Kept between calls so sorting the events allocates nothing once warm.
    std::vector<std::size_t> eventOrder_;
    std::array<bool, mirrorCount> claimed_{};
    std::vector<Polygon> usable_;
};

} // namespace clanktide
