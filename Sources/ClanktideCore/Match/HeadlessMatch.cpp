/*
 * Drives an arena scene without a window. The constructor seeds the scene and, unless only the
 * world is wanted, presents it and starts a bout. frame() steps the host at a clock this object
 * accumulates, and the input calls build events stamped with that clock and hand them straight to
 * the scene, so input takes effect between frames. runToResult() repeats frame() and listens on
 * the scene's result callback to know when to stop.
 */
#include "ClanktideCore/Match/HeadlessMatch.hpp"

#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Shell/KeyCodes.hpp"

namespace clanktide {

using platform::geometry::Point;
using namespace platform::shell;

namespace {

const std::shared_ptr<platform::scene::Texture>& warmTexture()
{
    static const auto texture = platform::scene::Texture::fromBitmap(platform::graphics::Bitmap(1, 1));
    return texture;
}

} // namespace

HeadlessMatch::HeadlessMatch() : HeadlessMatch(Options{}) {}

HeadlessMatch::HeadlessMatch(Options options) : host_(options.viewSize)
{
    host_.setRunsActions(options.runActions);
    // Reads rendersFail_ on each render, so setRendersFail() also works in the middle of a bout.
    // The captured pointer needs this object to stay where it is.
    host_.renderNode = [this](const platform::scene::Node&) -> std::shared_ptr<platform::scene::Texture> {
        return rendersFail_ ? nullptr : warmTexture();
    };
    scene_ = ArenaScene::make(options.viewSize, options.reducedMotion);
    // Both seeds are set before the world is built or the scene is presented, so neither step runs
    // ahead of them.
    scene_->setFixedSeed(options.seed);
    scene_->setFixedFloorSawSeed(options.floorSawSeed);
    if (options.worldOnly) {
        scene_->setSize(options.viewSize);
        scene_->ensureWorld();
        return;
    }
    host_.presentScene(scene_);
    // The rival goes in first in both cases. The player follows through startMatch() or through a
    // second adopt().
    scene_->adopt(options.rival, false);
    if (options.countdown)
        scene_->startMatch(BotSelection{options.player}, std::nullopt);
    else {
        scene_->adopt(options.player, true);
        scene_->resetSim(false);
    }
}

void HeadlessMatch::frame(double dt)
{
    // The first frame adds nothing: three calls with a dt of 0.1 step the host at 0, 0.1 and 0.2.
    if (started_) time_ += dt;
    started_ = true;
    host_.step(time_);
}

std::string HeadlessMatch::characters(std::uint16_t key)
{
    switch (key) {
    case KeyCode::space:
        return " ";
    case KeyCode::escape:
        return "\x1b";
    case KeyCode::returnKey:
        return "\r";
    default:
        break;
    }
    static constexpr struct {
        std::uint16_t code;
        char text;
    } letters[] = {
        {KeyCode::a, 'a'},      {KeyCode::s, 's'},      {KeyCode::d, 'd'},      {KeyCode::w, 'w'},
        {KeyCode::e, 'e'},      {KeyCode::r, 'r'},      {KeyCode::q, 'q'},      {KeyCode::f, 'f'},
        {KeyCode::digit1, '1'}, {KeyCode::digit2, '2'}, {KeyCode::digit3, '3'}, {KeyCode::digit4, '4'},
        {KeyCode::digit5, '5'},
    };
    for (auto letter : letters)
        if (letter.code == key) return std::string(1, letter.text);
    // Other keys give no text; their events still carry the key code.
    return {};
}

KeyEvent HeadlessMatch::keyEvent(std::uint16_t key, ModifierFlags modifiers, bool repeat) const
{
    KeyEvent event;
    event.keyCode = key;
    event.characters = characters(key);
    event.isRepeat = repeat;
    event.modifierFlags = modifiers;
    event.timestamp = time_;
    return event;
}

MouseEvent HeadlessMatch::mouseEvent(Point scenePoint, EventType type) const
{
    MouseEvent event;
    event.locationInScene = scenePoint;
    event.locationInView = scenePoint;
    event.locationInWindow = scenePoint;
    event.type = type;
    event.timestamp = time_;
    // A button counts as held only in the press event itself, so a moveMouse() after click()
    // reports none.
    event.pressedButtons = type == EventType::leftMouseDown ? std::uint32_t(leftButtonPressed) : 0u;
    return event;
}

void HeadlessMatch::press(std::uint16_t key, ModifierFlags modifiers, bool repeat)
{
    scene_->handleKeyDown(keyEvent(key, modifiers, repeat));
}

void HeadlessMatch::release(std::uint16_t key, ModifierFlags modifiers)
{
    scene_->handleKeyUp(keyEvent(key, modifiers, false));
}

void HeadlessMatch::tap(std::uint16_t key, ModifierFlags modifiers)
{
    // Both events carry the same timestamp, as no frame runs between them.
    press(key, modifiers);
    release(key, modifiers);
}

void HeadlessMatch::moveMouse(Point scenePoint)
{
    scene_->handleMouse(mouseEvent(scenePoint, EventType::mouseMoved));
}

void HeadlessMatch::moveMouseInWorld(Point worldPoint) { moveMouse(scene_->scenePoint(worldPoint)); }

void HeadlessMatch::click(Point scenePoint)
{
    scene_->handleClick(mouseEvent(scenePoint, EventType::leftMouseDown));
}

void HeadlessMatch::clickInWorld(Point worldPoint) { click(scene_->scenePoint(worldPoint)); }

void HeadlessMatch::mouseUp(Point scenePoint)
{
    scene_->handleMouseUp(mouseEvent(scenePoint, EventType::leftMouseUp));
}

HeadlessMatch::Result HeadlessMatch::runToResult(double dt, int maxFrames,
                                                 const std::function<void()>& beforeFrame)
{
    Result result;
    auto previous = scene_->onResult;
    bool reported = false;
    // Passes the title on to the handler that was there before. It refers to locals of this call,
    // so it must be taken off the scene before returning.
    scene_->onResult = [&](const std::string& title) {
        reported = true;
        result.title = title;
        if (previous) previous(title);
    };
    // Only a report made during this call ends the loop. One that arrives on the last allowed
    // frame still counts as a result, and a bound of 0 gives a hung result at once.
    while (!reported && result.frames < maxFrames) {
        if (beforeFrame) beforeFrame();
        frame(dt);
        ++result.frames;
    }
    scene_->onResult = previous;
    result.hung = !reported;
    result.result = scene_->lifecycle().result;
    result.reason = scene_->lifecycle().finishReason;
    return result;
}

} // namespace clanktide
