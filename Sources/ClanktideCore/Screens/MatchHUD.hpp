#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"
#include "ClanktideCore/Screens/HUDPresentationState.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Shell/Image.hpp"
#include "Platform/Shell/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform::shell {
class ImageView;
class Label;
} // namespace platform::shell

namespace clanktide {

class BroadcastButton;
class MatchHUDPlate;

// The broadcast overlay over the arena: the scorebug along the top (portraits, names, roles or
// call-outs, HP and bars, the clock and a status caption), the instrument plate along the bottom
// (boost, shield, the weapon or fuel line, the pause button) and the centred announcement plate.
// It owns no game state: it shows the last snapshot given to `update`. It lays itself out in a
// 1280 × 800 canvas of its own (bounds = frame / scale) and lets every click but the pause button's
// through to the views beneath. Flipped, not opaque. Main thread only.
class MatchHUD : public platform::shell::View {
public:
    // The portrait of a machine; an empty image when there is none.
    using PortraitLookup = std::function<platform::shell::Image(BotKind)>;

    static constexpr platform::geometry::Size designSize{1280, 800};
    // Kept between the instrument plate and the bottom edge.
    static constexpr double railClearance = 32;

    // Without a lookup the shared machine portraits are used.
    explicit MatchHUD(platform::geometry::Rect frame = {}, PortraitLookup portraits = {});
    ~MatchHUD() override;

    // Shows a snapshot; called once per rendered frame. Marks for redraw only what changed.
    void update(const HUDSnapshot& snapshot);

    std::function<void()> onPause;
    // The caption shown while the fight runs; takes effect at the next update.
    const std::string& fightLabel() const { return fightLabel_; }
    void setFightLabel(std::string label) { fightLabel_ = std::move(label); }

    // Plates in bounds coordinates; zero until the first layout.
    platform::geometry::Rect scorebugFrame() const { return scorebugFrame_; }
    platform::geometry::Rect instrumentFrame() const { return instrumentFrame_; }
    // The scorebug and the instrument plate for a view size, centred in the gaps of the arena
    // rail; both zero when a side is not positive.
    static std::pair<platform::geometry::Rect, platform::geometry::Rect>
    panelFrames(platform::geometry::Size size);
    // min(w / 1280, h / 800); 1 when a side is not positive.
    static double presentationScale(platform::geometry::Size size);

    const HUDSnapshot& snapshot() const { return snapshot_; }
    const HUDPresentationState& presentation() const { return presentation_; }

    void layout() override;
    void didMoveToWindow() override;
    // Everything the HUD paints itself (plates, bars, the announcement), in bounds coordinates.
    // Its plates and bars draw their parts of it into small layers of their own, so the HUD itself
    // needs no full-window layer and a frame redraws only what changed.
    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool drawsContent() const override { return false; }
    // Nothing while hidden; otherwise only the pause button.
    platform::shell::View* hitTest(platform::geometry::Point pointInSuperview) override;

    // The widgets, for the shell's tests and tools.
    platform::shell::Label& nameLabel(HUDCombatantSlot side) const;
    platform::shell::Label& roleLabel(HUDCombatantSlot side) const;
    platform::shell::Label& hpLabel(HUDCombatantSlot side) const;
    platform::shell::ImageView& portraitView(HUDCombatantSlot side) const;
    platform::shell::Label& clockLabel() const { return *clock_; }
    platform::shell::Label& roundLabel() const { return *round_; }
    platform::shell::Label& boostLabel() const { return *boost_; }
    platform::shell::Label& shieldLabel() const { return *shield_; }
    platform::shell::Label& attackLabel() const { return *attack_; }
    BroadcastButton& pauseButton() const { return *pauseButton_; }
    platform::geometry::Rect trackFrame(int index) const; // player, opponent, boost, fuel
    platform::geometry::Rect announcementFrame() const;

private:
    friend class MatchHUDPlate;
    enum class Part { scorebug, instruments, announcement, playerBar, opponentBar, boostBar, fuelBar };
    void paint(Part part, platform::graphics::Canvas& canvas) const;
    void updatePortrait(HUDCombatantSlot side, const std::string& name);
    void updateSide(HUDCombatantSlot side);
    void markChangedPlates();

    HUDSnapshot snapshot_;
    HUDPresentationState presentation_;
    PortraitLookup portraits_;
    std::string fightLabel_ = "LOCAL MATCH";

    platform::geometry::Rect scorebugFrame_, instrumentFrame_;
    platform::geometry::Rect playerTrack_, opponentTrack_, boostTrack_, fuelTrack_;
    double half_ = 0;

    std::shared_ptr<platform::shell::ImageView> playerPortrait_, rivalPortrait_;
    std::shared_ptr<platform::shell::Label> player_, opponent_, playerHP_, opponentHP_, playerRole_,
        opponentRole_;
    std::shared_ptr<platform::shell::View> brandMark_;
    std::shared_ptr<platform::shell::Label> clock_, round_, boost_, shield_, attack_;
    std::shared_ptr<BroadcastButton> pauseButton_;
    std::shared_ptr<MatchHUDPlate> scorebugPlate_, instrumentPlate_, announcementPlate_;
    // The bars change every frame: small layers of their own over the plates.
    std::shared_ptr<MatchHUDPlate> playerBar_, opponentBar_, boostBar_, fuelBar_;

    // What the plates were last drawn from, to mark only what changed.
    struct Drawn {
        double playerBar = -1, opponentBar = -1, boostBar = -1, fuelBar = -1;
        bool hasFuel = false, fuelOperable = false;
        std::string announcement, detail;
        int accent = -1;
    } drawn_;

    // The names the portraits were last asked for, answered or not.
    std::string portraitName_[2];
    bool portraitAsked_[2] = {false, false};
    std::string accessibilityName_[2];
    platform::graphics::Font announcementFont_, detailFont_;
    // Scratch texts, kept so a steady frame allocates nothing.
    std::string text_, help_, label_;
};

} // namespace clanktide
