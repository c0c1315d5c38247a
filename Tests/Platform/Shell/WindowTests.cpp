/*
 * Checks Window against a real Qt window: its number and frame, the dispatch of mouse, wheel and
 * key events, the accessibility tree and pan gestures. Input arrives in two ways: QTest drives the
 * native window, which covers the translation from Qt's top-down pixels, while sendEvent hands
 * over ready-made events in y-up window points. Probe views write what reaches them into a log
 * shared by the test, and comparing the whole log shows both order and silence. Tests that need
 * the window on screen first pump until it is exposed.
 */
#include "ShellTesting.hpp"

#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/PanGesture.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/Screen.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::shell {
namespace {

using geometry::Point;
using geometry::Rect;
using shell_testing::pump;

// Records what reaches it.
struct Probe : View {
    using View::View;
    // Not owned. While it is null, note does nothing.
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool takesKeys = false;
    bool tracks = false;
    // Starts at a point that no test expects, so a handler that never ran can't pass for a correct
    // location.
    Point lastDown{-1, -1};
    Point lastDrag{-1, -1};
    void note(const std::string& what)
    {
        if (log) log->push_back(name + ":" + what);
    }
    void mouseDown(const MouseEvent& e) override
    {
        lastDown = e.locationInView;
        note("down");
    }
    void mouseDragged(const MouseEvent& e) override
    {
        lastDrag = e.locationInView;
        note("drag");
    }
    void mouseUp(const MouseEvent&) override { note("up"); }
    void mouseEntered(const MouseEvent&) override { note("enter"); }
    void mouseExited(const MouseEvent&) override { note("exit"); }
    // The delta is cut to a whole number to keep the log text simple: 2 gives \"scroll 2\".
    void scrollWheel(const ScrollEvent& e) override { note("scroll " + std::to_string(int(e.deltaY))); }
    void keyDown(const KeyEvent& e) override
    {
        note("key " + std::to_string(e.keyCode));
        // Logging doesn't consume the key; View's own handling still follows.
        View::keyDown(e);
    }
    // Lets a test decide whether the probe may become first responder and so be a stop for Tab.
    bool acceptsFirstResponder() const override { return takesKeys; }
};

Event mouse(EventType type, Point at)
{
    Event e;
    e.type = type;
    // The type is held both in the event and in its mouse part, and both are set so that they
    // agree whichever one a receiver reads.
    e.mouse.type = type;
    e.mouse.locationInWindow = at;
    return e;
}

Event key(std::uint16_t code, ModifierFlags flags = 0)
{
    Event e;
    e.type = EventType::keyDown;
    e.key.keyCode = code;
    e.key.modifierFlags = flags;
    // The flags are stored twice as well, once for the key part and once for the event as a whole.
    e.modifierFlags = flags;
    return e;
}

// The number is the native window's id, as the last check shows. Each change that could tempt an
// implementation to recreate the native window is followed by a comparison with the first number.
TEST(Window, NumberStaysAcrossStyleLevelClickThroughAndVisibility)
{
    Window window({100, 100, 320, 200}, borderlessWindow);
    std::uint64_t number = window.number();
    EXPECT_NE(number, 0u);
    window.orderFront();
    // The changes below are meant to hit a window that is really on screen.
    pump([&] { return window.native().isExposed(); });
    window.setStyleMask(titledWindow | closableWindow | resizableWindow);
    EXPECT_EQ(window.number(), number) << "style";
    window.setLevel(WindowLevel::floating);
    EXPECT_EQ(window.number(), number) << "level";
    window.setIgnoresMouseEvents(true);
    EXPECT_EQ(window.number(), number) << "click-through";
    window.orderOut();
    EXPECT_EQ(window.number(), number) << "hidden";
    window.setIgnoresMouseEvents(false);
    window.setStyleMask(borderlessWindow);
    EXPECT_EQ(window.number(), number) << "borderless";
    window.makeKeyAndOrderFront();
    pump([&] { return window.native().isExposed(); });
    EXPECT_EQ(window.number(), number);
    EXPECT_EQ(std::uint64_t(window.native().winId()), number);
}

TEST(Window, FramesAreYUpDesktopPoints)
{
    auto primary = Screen::primary();
    ASSERT_TRUE(primary);
    // The primary screen's bottom-left corner is the origin of the y-up desktop, so its height is
    // what converts to and from Qt's top-down coordinates.
    EXPECT_EQ(primary->frame.origin, (Point{0, 0}));
    EXPECT_TRUE(primary->frame.contains(primary->visibleFrame.center()));
    EXPECT_NE(primary->number, 0u);
    EXPECT_GT(primary->maximumFramesPerSecond, 0);

    Window window({0, 0, 300, 200}, borderlessWindow);
    // The top edge is at 30 + 200 = 230 above the screen's bottom. On a screen 800 high, Qt would
    // report a top of 800 - 230 = 570.
    window.setFrame({40, 30, 300, 200}, false);
    window.orderFront();
    pump([&] { return window.native().isExposed(); });
    // Bottom-left 30 above the primary screen's bottom: Qt's top is its height − 230.
    EXPECT_EQ(window.native().geometry().top(), int(primary->frame.height()) - 230);
    // Reading the frame back has to undo the flip exactly.
    EXPECT_EQ(window.frame(), (Rect{40, 30, 300, 200}));
    EXPECT_EQ(window.contentView()->frame(), (Rect{0, 0, 300, 200}));
}

TEST(WindowEvents, ClicksDragsAndHoverReachTheRightViewWithLocalPoints)
{
    Window window({0, 0, 400, 300}, borderlessWindow);
    std::vector<std::string> log;
    auto flipped = std::make_shared<Probe>(Rect(0, 0, 400, 300));
    flipped->setFlipped(true);
    // 400 × 300 points show 200 × 150 units, so window distances halve inside this tree.
    flipped->setBounds({0, 0, 200, 150}); // the whole tree at twice the size
    auto target = std::make_shared<Probe>(Rect(10, 10, 50, 20));
    target->setFlipped(true);
    for (auto* p : {flipped.get(), target.get()})
        p->log = &log;
    flipped->name = "root";
    target->name = "target";
    target->setTracksHover(true);
    flipped->addSubview(target);
    window.contentView()->addSubview(flipped);
    window.orderFront();
    ASSERT_TRUE(pump([&] { return window.native().isExposed(); }));

    // Qt's own events into the window: (30, 30) Qt pixels is 15, 15 in the half-size flipped tree.
    QTest::mousePress(&window.native(), Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(&window.native(), QPoint(300, 200));
    QTest::mouseRelease(&window.native(), Qt::LeftButton, {}, QPoint(300, 200));
    pump([&] { return log.size() >= 3; }, 1000);
    // Qt moves the pointer there first: hover is checked below.
    std::erase_if(log, [](const std::string& s) {
        return s.find("enter") != std::string::npos || s.find("exit") != std::string::npos;
    });
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "target:down");
    EXPECT_NEAR(target->lastDown.x, 5, 1e-9);
    EXPECT_NEAR(target->lastDown.y, 5, 1e-9);
    EXPECT_EQ(log[1], "target:drag"); // the drag stays with the mouse-down view, far outside it
    EXPECT_NEAR(target->lastDrag.x, 140, 1e-9);
    // Looks at the last entry because more than one drag may come between press and release.
    EXPECT_EQ(log.back(), "target:up");

    log.clear();
    // Window y 260 is 40 below the top, which makes (20, 20) in the tree, within the target's 10
    // to 60 by 10 to 30. The second point becomes (150, 100), well outside.
    window.sendEvent(mouse(EventType::mouseMoved, {40, 300 - 40})); // inside the target
    window.sendEvent(mouse(EventType::mouseMoved, {300, 100}));     // outside
    // The root probe was under the pointer too but never asked for hover, so it must not appear.
    EXPECT_EQ(log, (std::vector<std::string>{"target:enter", "target:exit"}));

    log.clear();
    Event wheel;
    wheel.type = EventType::scrollWheel;
    // The same point inside the target: the wheel goes to the view under the pointer, not to the
    // first responder.
    wheel.scroll.locationInWindow = {40, 260};
    wheel.scroll.deltaY = 2;
    window.sendEvent(wheel);
    EXPECT_EQ(log, (std::vector<std::string>{"target:scroll 2"}));
}

TEST(WindowEvents, ACallbackThatRemovesItsViewDuringDispatchIsSafe)
{
    Window window({0, 0, 200, 200}, borderlessWindow);
    auto button = std::make_shared<Button>("X", ButtonKind::push, Rect(10, 10, 80, 24));
    window.contentView()->addSubview(button);
    bool ran = false;
    // Captures only the flag. Capturing the shared pointer would make the button own itself, and
    // it could never expire.
    button->onAction = [&](Control& c) {
        c.removeFromSuperview();
        ran = true;
    };
    std::weak_ptr<Button> weak = button;
    // From here on the view tree holds the only owner, so removal inside the action drops the last
    // lasting reference while the mouse-up is still being handled.
    button.reset();
    window.sendEvent(mouse(EventType::leftMouseDown, {20, 20}));
    window.sendEvent(mouse(EventType::leftMouseUp, {20, 20}));
    EXPECT_TRUE(ran);
    // Dispatch may hold the button only until sendEvent returns; a lasting strong reference in the
    // window would fail here.
    EXPECT_TRUE(weak.expired());
}

TEST(WindowKeys, DispatchOrderFilterEquivalentsDefaultButtonMenuChainAndTab)
{
    Window window({0, 0, 300, 200}, borderlessWindow);
    std::vector<std::string> log;
    auto add = [&](const std::string& title, KeyEquivalent key, bool hidden = false) {
        auto b = std::make_shared<Button>(title, ButtonKind::push, Rect(0, 0, 60, 24));
        b->setKeyEquivalent(key);
        // The title is copied, since the parameter is gone when the action runs; the log is taken
        // by reference and shared.
        b->onAction = [&log, title](Control&) { log.push_back("button " + title); };
        b->setHidden(hidden);
        window.contentView()->addSubview(b);
        return b;
    };
    auto visible = add("g", {"g", commandModifier});
    // Shares its key with a menu item further down, so the log shows whether the hidden button was
    // passed over.
    auto hidden = add("h", {"h", commandModifier}, true);
    // Has no key equivalent of its own, so Return can reach it only through setDefaultButton.
    auto def = add("ok", {});
    window.setDefaultButton(def.get());
    auto menu = std::make_shared<Menu>("Main");
    menu->addItem("Return to Launcher", {"l", commandModifier}, [&](MenuItem&) { log.push_back("menu l"); });
    menu->addItem("Hidden twin", {"h", commandModifier}, [&](MenuItem&) { log.push_back("menu h"); });
    Application::shared()->setMainMenu(menu);
    auto field = std::make_shared<Probe>(Rect(0, 100, 50, 50));
    field->log = &log;
    field->name = "field";
    field->takesKeys = true;
    auto other = std::make_shared<Probe>(Rect(100, 100, 50, 50));
    other->log = &log;
    other->name = "other";
    other->takesKeys = true;
    window.contentView()->addSubview(field);
    window.contentView()->addSubview(other);
    window.makeFirstResponder(field.get());
    bool filter = false;
    // Returning true swallows the event before anything else sees it. The flag is off during the
    // table, so the filter lets those events pass.
    window.onWillDispatch = [&](const Event& e) { return filter && e.key.keyCode == KeyCode::rightArrow; };

    struct Case {
        const char* name;
        Event event;
        // The field is first responder throughout and would log a key that reached it. Its absence
        // from the first four results shows that buttons and menu are asked before it and that the
        // first taker ends the dispatch.
        std::vector<std::string> expected;
    } cases[] = {
        {"visible key equivalent", key(KeyCode::g, commandModifier), {"button g"}},
        {"hidden button silent, menu answers", key(KeyCode::h, commandModifier), {"menu h"}},
        {"default button answers Return", key(KeyCode::returnKey), {"button ok"}},
        {"main menu", key(KeyCode::l, commandModifier), {"menu l"}},
        {"first responder", key(KeyCode::a), {"field:key 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        window.sendEvent(c.event);
        EXPECT_EQ(log, c.expected);
    }
    log.clear();
    filter = true;
    window.sendEvent(key(KeyCode::rightArrow));
    EXPECT_TRUE(log.empty());

    // Tab walks the views that take the keyboard in tree order; buttons count.
    window.makeFirstResponder(field.get());
    window.sendEvent(key(KeyCode::tab));
    // The tree order is g, h, ok, field, other, with h hidden. From the field Tab goes to other,
    // then wraps to g, and Shift-Tab wraps back from g to other.
    EXPECT_EQ(window.firstResponder(), other.get());
    window.sendEvent(key(KeyCode::tab));
    EXPECT_EQ(window.firstResponder(), visible.get()); // wraps to the first
    window.sendEvent(key(KeyCode::tab, shiftModifier));
    EXPECT_EQ(window.firstResponder(), other.get());
    // The shared application outlives this test, and the menu's actions refer to the local log.
    Application::shared()->setMainMenu(nullptr);
}

TEST(WindowAccessibility, ExposesRolesNamesStatesOrderAndPress)
{
    Window window({0, 0, 300, 200}, borderlessWindow);
    window.setTitle("Clanktide");
    auto group = std::make_shared<View>(Rect(0, 0, 300, 200));
    auto first = std::make_shared<Button>("Fight", ButtonKind::push, Rect(0, 0, 80, 24));
    auto second = std::make_shared<Label>("Ready", Rect(0, 50, 80, 24));
    auto box = std::make_shared<Button>("Sound", ButtonKind::checkBox, Rect(0, 100, 80, 24));
    box->setAccessibilityIdentifier("clanktide-sound");
    group->addSubview(first);
    group->addSubview(second);
    group->addSubview(box);
    // Differs from the order in which the views were added, so the indexes below prove that the
    // explicit list wins.
    group->setAccessibilityChildren({box, first, second}); // an explicit order
    window.contentView()->addSubview(group);
    bool pressed = false;
    first->onAction = [&](Control&) { pressed = true; };
    window.orderFront();
    pump([&] { return window.native().isExposed(); });

    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window.native());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(root->text(QAccessible::Name), "Clanktide");
    // The content view and the plain group don't appear as nodes; the group's three children move
    // up to sit directly under the window.
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->role(), QAccessible::CheckBox);
    EXPECT_EQ(root->child(1)->text(QAccessible::Name), "Fight");
    EXPECT_EQ(root->child(2)->role(), QAccessible::StaticText);
    EXPECT_EQ(root->child(2)->text(QAccessible::Value), "Ready");
    EXPECT_FALSE(root->child(0)->state().checked);
    box->setState(ControlState::on);
    // Read again through the interface without a new query, so the state has to come live from the
    // control.
    EXPECT_TRUE(root->child(0)->state().checked);
    first->setEnabled(false);
    EXPECT_TRUE(root->child(1)->state().disabled);
    // Enabled again so that the press below reaches an active button.
    first->setEnabled(true);
    auto* action = root->child(1)->actionInterface();
    ASSERT_NE(action, nullptr);
    // Assistive technology presses a button this way, without a mouse event, and it has to run the
    // same onAction.
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(window.viewWithAccessibilityIdentifier("clanktide-sound"), box.get());
    second->setHidden(true);
    // The explicit list still names the label, so hidden views must be left out when the children
    // are counted.
    EXPECT_EQ(root->childCount(), 2);
}

} // namespace
} // namespace platform::shell

namespace platform::shell {
namespace {

TEST(WindowGestures, APanBeginsChangesAndEndsWithATranslationInTheView)
{
    Window window({0, 0, 400, 300}, borderlessWindow);
    auto preview = std::make_shared<View>(Rect(100, 100, 200, 100));
    preview->setBounds({0, 0, 100, 50}); // half-size units
    window.contentView()->addSubview(preview);
    std::vector<GestureState> states;
    double turned = 0;
    auto pan = std::make_shared<PanGesture>([&](PanGesture& g) {
        // Runs for each change of state, so the list records the gesture's whole course.
        states.push_back(g.state());
        // Turns by the horizontal drag and resets, as a preview that rotates its machine does.
        turned += g.translation(g.view()).dx;
        // The translation adds up until it is reset. Without this line the three calls would add
        // 5, 10 and 10 units, 25 instead of 10.
        g.setTranslation({0, 0}, g.view());
    });
    preview->addGestureRecognizer(pan);
    window.sendEvent(mouse(EventType::leftMouseDown, {150, 150}));
    window.sendEvent(mouse(EventType::leftMouseDragged, {151, 150})); // within the hysteresis
    // Begins the gesture. The translation counts from the mouse-down at 150 and not from where the
    // hysteresis was passed, so this step is already 10 points, or 5 units. The next drag adds 5
    // more and the release adds none.
    window.sendEvent(mouse(EventType::leftMouseDragged, {160, 150}));
    window.sendEvent(mouse(EventType::leftMouseDragged, {170, 150}));
    window.sendEvent(mouse(EventType::leftMouseUp, {170, 150}));
    EXPECT_EQ(states,
              (std::vector<GestureState>{GestureState::began, GestureState::changed, GestureState::ended}));
    EXPECT_NEAR(turned, 10, 1e-9); // 20 window points are 10 units of the half-size view
}

} // namespace
} // namespace platform::shell
