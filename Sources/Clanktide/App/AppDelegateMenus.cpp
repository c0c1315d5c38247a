/*
 * Carries out the menu and status item commands: sound, graphics quality, the Vorka link, and
 * moving between phases. Settings are stored through services_.defaults and then mirrored into the
 * menu's check marks. Phase changes are handed to pauseMatch, resumeMatch, showLauncher and
 * showCompact, which hold most of the checks.
 */
#include "Clanktide/App/AppDelegate.hpp"

#include "Clanktide/App/AppMenus.hpp"
#include "Clanktide/App/Collaborators.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Clanktide/Coach/CoachLink.hpp"
#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "ClanktideCore/Machines/GraphicsQuality.hpp"
#include "Platform/Shell/BackdropView.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/StatusItem.hpp"

namespace clanktide {

using namespace platform::shell;

void AppDelegate::toggleSound()
{
    soundEnabled = !soundEnabled;
    services_.defaults.set("arenaSound", soundEnabled);
    // The item is found by its tag, so it may sit in any submenu and carry any title.
    if (mainMenu_)
        for (const auto& top : mainMenu_->items())
            if (top->submenu())
                if (auto* item = top->submenu()->itemWithTag(AppMenus::soundTag)) item->setOn(soundEnabled);
    syncArenaSound();
}

// The single place that decides whether the arena is heard. Switching sound on while paused only
// stores the choice; showPlayingArena calls here again when play resumes.
void AppDelegate::syncArenaSound()
{
    const bool plays =
        soundEnabled && flow.phase == OverlayPhase::playing && !isCheckpointRun() && !options.snapshotPath;
    auto* arena = scene();
    if (plays) {
        if (arena) arena->setSound(services_.sound);
        if (services_.sound) services_.sound->prepare();
    } else {
        if (arena) arena->setSound(nullptr);
        if (services_.sound) services_.sound->silence();
    }
}

void AppDelegate::selectGraphics(int tag)
{
    auto quality = GraphicsQuality::fromRawValue(tag);
    // An unknown tag changes neither the stored quality nor the check marks.
    if (!quality) return;
    GraphicsQuality::setSelected(*quality, services_.defaults);
    if (!mainMenu_) return;
    if (auto* top = mainMenu_->itemWithTitle("Graphics"); top && top->submenu())
        for (const auto& item : top->submenu()->items())
            item->setOn(item->tag() == tag);
}

void AppDelegate::installStatusItem()
{
    if (statusItem_) return;
    statusItem_ = std::make_shared<StatusItem>("CT");
    statusItem_->setToolTip("Clanktide quick controls");
    statusItem_->setAccessibilityLabel("Clanktide quick controls");
    statusItem_->setMenu(AppMenus::makeStatusMenu(*this));
    // The delegate holds the status item, so a strong capture would form a cycle and keep both
    // alive.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    statusItem_->onActivate = [weak] {
        if (auto self = weak.lock()) self->applicationShouldHandleReopen();
    };
}

void AppDelegate::updateFloorDiffusion()
{
    auto diffuser = floorDiffuser_.lock();
    if (!diffuser) return;
    bool hidden = true;
    // Outside overlay mode the diffuser stays hidden. In overlay mode a clear floor hides it in
    // normal runs, while a checkpoint run looks only at the checkpoint background.
    if (options.presentationMode == ArenaWindowMode::overlay)
        hidden =
            (!isCheckpointRun() && clearFloor) || options.checkpointBackground != CheckpointBackground::clear;
    diffuser->setHidden(hidden);
}

void AppDelegate::openControlsFromMenu()
{
    if (isCheckpointRun()) return;
    // The garage is brought forward as it stands and a running match is paused, which shows the
    // controls. The launcher, paused and results phases share the compact panel.
    switch (flow.phase) {
    case OverlayPhase::garage:
        if (controlsWindow_) controlsWindow_->makeKeyAndOrderFront();
        activateApplication();
        break;
    case OverlayPhase::playing:
        pauseMatch(true, false);
        break;
    default:
        showCompact(true);
    }
}

void AppDelegate::pauseFromMenu() { pauseMatch(true, false); }

void AppDelegate::resumeFromMenu() { resumeMatch(); }

void AppDelegate::returnToLauncherFromMenu()
{
    if (isCheckpointRun()) return;
    showLauncher(true);
}

void AppDelegate::connectVorka()
{
    if (services_.coachLink) services_.coachLink->connect();
}

void AppDelegate::askVorka()
{
    if (services_.coachLink) services_.coachLink->ask();
}

void AppDelegate::disconnectVorka()
{
    if (services_.coachLink) services_.coachLink->disconnect();
}

void AppDelegate::popUpMainMenu(Window* from, std::optional<platform::geometry::Point> at)
{
    // The call arrives a turn after the key or click, so the window may have been hidden since
    // then.
    if (isCheckpointRun() || !mainMenu_ || !from || !from->isVisible() || !from->contentView()) return;
    View& content = *from->contentView();
    // The top-left corner of the content (y up).
    auto point = at.value_or(platform::geometry::Point{0, content.bounds().size.height});
    mainMenu_->popUp(point, content);
}

} // namespace clanktide
