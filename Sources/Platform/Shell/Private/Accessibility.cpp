/*
 * Presents windows and their views to assistive technology as a tree of Qt accessibility
 * interfaces. Qt gets a window's interface from an installed factory; views are not QObjects, so
 * theirs are made on demand, registered with Qt and found again through a map from view to id. The
 * tree is computed from the live views at each query, leaving out hidden views and replacing
 * silent ones by their children. Notifications are sent while accessibility is active. All of this
 * shares one unlocked map, so calls must not overlap across threads.
 */
#include "Platform/Shell/Private/Accessibility.hpp"

#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/Control.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

#include <unordered_map>

namespace platform::shell::accessibility {

namespace {

// Looks at the view's own flags alone; the descent in collectChildren stops at a hidden view,
// which drops everything below it.
bool isShown(const View& view) { return !view.isHidden() && !view.accessibility().hidden; }

// Views with nothing to say are folded away; their children take their place.
bool isIgnored(const View& view)
{
    AccessibilityInfo info = view.accessibility();
    return info.role == AccessibilityRole::unknown && info.label.empty() && info.help.empty();
}

// Lists the nearest views worth announcing, in order. With children A and B, where B is ignored
// and holds C, the result is A, C.
void collectChildren(const View& view, std::vector<View*>& out)
{
    for (View* child : view.accessibilityChildren()) {
        if (!child || !isShown(*child)) continue;
        if (isIgnored(*child))
            collectChildren(*child, out);
        else
            out.push_back(child);
    }
}

QAccessible::Role roleOf(AccessibilityRole role)
{
    switch (role) {
    case AccessibilityRole::button:
        return QAccessible::Button;
    case AccessibilityRole::checkBox:
        return QAccessible::CheckBox;
    case AccessibilityRole::staticText:
        return QAccessible::StaticText;
    case AccessibilityRole::image:
        return QAccessible::Graphic;
    case AccessibilityRole::group:
        return QAccessible::Grouping;
    case AccessibilityRole::scrollArea:
        return QAccessible::Pane;
    case AccessibilityRole::scene:
        return QAccessible::Canvas;
    case AccessibilityRole::window:
        return QAccessible::Window;
    case AccessibilityRole::unknown:
        break;
    }
    // Views of unknown role still get here when they have a label or help text.
    return QAccessible::Client;
}

QAccessibleInterface* interfaceFor(View& view);
QAccessibleInterface* interfaceFor(Window& window)
{
    return QAccessible::queryAccessibleInterface(&window.native());
}

// The counterpart of collectChildren: it skips the same ignored ancestors, so a child's parent is
// the element that lists it. Above the topmost view comes the window.
QAccessibleInterface* parentOf(const View& view)
{
    for (View* up = view.superview(); up; up = up->superview())
        if (!isIgnored(*up)) return interfaceFor(*up);
    return view.window() ? interfaceFor(*view.window()) : nullptr;
}

QRect screenRect(const View& view)
{
    Window* window = view.window();
    if (!window) return {};
    geometry::Rect r = view.convertRectTo(view.bounds(), nullptr);
    auto& native = window->native();
    // Qt's y runs downwards from the top, so the view's upper edge gives the corner: with a window
    // 600 high and maxY 580, the corner is 20 below the top.
    QPoint topLeft =
        native.mapToGlobal(QPoint(int(std::lround(r.minX())), int(std::lround(native.height() - r.maxY()))));
    return {topLeft, QSize(int(std::lround(r.width())), int(std::lround(r.height())))};
}

// The navigation both interfaces share: their children are the views `childViews` names.
class ViewChildren : public QAccessibleInterface {
public:
    QAccessibleInterface* child(int index) const override
    {
        std::vector<View*> children = childViews();
        // Clients may ask with an index from before the views changed, so out-of-range values get
        // null.
        if (index < 0 || size_t(index) >= children.size()) return nullptr;
        return interfaceFor(*children[size_t(index)]);
    }
    int childCount() const override { return int(childViews().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        std::vector<View*> children = childViews();
        for (size_t i = 0; i < children.size(); ++i)
            if (interfaceFor(*children[i]) == child) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (View* child : childViews())
            if (screenRect(*child).contains(x, y)) return interfaceFor(*child);
        return nullptr;
    }

protected:
    virtual std::vector<View*> childViews() const = 0;
};

// Describes one view without keeping it alive. Qt may hold the interface longer than the view
// exists, so each query goes through view() and answers with an empty or neutral value once that
// is null.
class ViewInterface : public ViewChildren, public QAccessibleActionInterface {
public:
    explicit ViewInterface(View& view) : view_(view.weak_from_this()), raw_(&view) {}

    View* view() const
    {
        auto held = view_.lock();
        // An expired weak pointer yields null, which never equals the stored address, so a
        // destroyed view is not returned.
        return held.get() == raw_ ? raw_ : nullptr;
    }

    // A live view that has been taken out of its window counts as invalid too.
    bool isValid() const override { return view() && view()->window(); }
    // Views are not QObjects, which is why their interfaces need explicit registration in
    // interfaceFor.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return view() && view()->window() ? &view()->window()->native() : nullptr;
    }
    QAccessibleInterface* parent() const override { return view() ? parentOf(*view()) : nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!view()) return {};
        AccessibilityInfo info = view()->accessibility();
        switch (t) {
        case QAccessible::Name:
            return QString::fromStdString(info.label);
        case QAccessible::Description:
        case QAccessible::Help:
            return QString::fromStdString(info.help);
        case QAccessible::Value:
            return QString::fromStdString(info.value);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return view() ? screenRect(*view()) : QRect(); }
    QAccessible::Role role() const override
    {
        return view() ? roleOf(view()->accessibility().role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        View* v = view();
        if (!v) {
            s.invalid = true;
            return s;
        }
        s.invisible = v->isHiddenOrHasHiddenAncestor();
        if (auto* control = dynamic_cast<Control*>(v)) s.disabled = !control->isEnabled();
        s.focusable = v->acceptsFirstResponder();
        s.focused = v->window() && v->window()->firstResponder() == v;
        // Other kinds of button have no on and off to announce, so they stay uncheckable.
        if (auto* button = dynamic_cast<Button*>(v); button && button->kind() == ButtonKind::checkBox) {
            s.checkable = true;
            s.checked = button->state() == ControlState::on;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the press action through this cast. The static_cast matters: the action base
        // lies at its own address within the object.
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        View* v = view();
        AccessibilityRole role = v ? v->accessibility().role : AccessibilityRole::unknown;
        // Has to agree with the roles a press makes sense for; other views offer no action.
        if (role == AccessibilityRole::button || role == AccessibilityRole::checkBox) return {pressAction()};
        return {};
    }
    void doAction(const QString& name) override
    {
        if (View* v = view(); v && name == pressAction()) v->accessibilityPerformPress();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::vector<View*> childViews() const override
    {
        std::vector<View*> out;
        if (View* v = view()) collectChildren(*v, out);
        return out;
    }

    std::weak_ptr<View> view_;
    View* raw_;
};

// The root of a window's tree. It belongs to the native window and reads title, visibility and key
// state from it at each query.
class WindowInterface : public ViewChildren {
public:
    explicit WindowInterface(Window::Native& native) : native_(&native) {}

    bool isValid() const override { return native_ != nullptr; }
    QObject* object() const override { return native_; }
    QWindow* window() const override { return native_; }
    // The application is the parent, which joins the windows into one tree.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QString::fromStdString(native_->owner.title()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return native_->geometry(); }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !native_->isVisible();
        s.active = native_->owner.isKeyWindow();
        return s;
    }

private:
    std::vector<View*> childViews() const override
    {
        std::vector<View*> out;
        auto& root = native_->owner.contentView();
        if (root && isShown(*root)) {
            // An ignored content view is replaced by its children, just as collectChildren does
            // further down.
            if (isIgnored(*root))
                collectChildren(*root, out);
            else
                out.push_back(root.get());
        }
        return out;
    }

    Window::Native* native_;
};

// Ids rather than pointers are stored, since Qt owns the registered interfaces and can answer null
// for one that is gone.
std::unordered_map<const View*, QAccessible::Id>& registry()
{
    static std::unordered_map<const View*, QAccessible::Id> ids;
    return ids;
}

// Returns the view's registered interface, or makes one. The map is keyed by address, and an
// address can be reused, so a hit is trusted only if its interface still refers to this live view.
QAccessibleInterface* interfaceFor(View& view)
{
    auto& ids = registry();
    auto found = ids.find(&view);
    if (found != ids.end()) {
        auto* existing = static_cast<ViewInterface*>(QAccessible::accessibleInterface(found->second));
        if (existing && existing->view() == &view) return existing;
        // A view at the address of a destroyed one: the old interface is stale.
        if (existing) QAccessible::deleteAccessibleInterface(found->second);
        ids.erase(found);
    }
    auto* made = new ViewInterface(view);
    // Registration hands ownership to Qt and gives the id that events need, as there is no QObject
    // to identify the view by.
    ids[&view] = QAccessible::registerAccessibleInterface(made);
    return made;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* native = dynamic_cast<Window::Native*>(object)) return new WindowInterface(*native);
    // Null lets Qt try its other factories for this object.
    return nullptr;
}

} // namespace

void windowCreated(Window&)
{
    // One factory serves all windows, so it is installed on the first call and not again.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
}

// Drops the entries of the window's views, and of views already destroyed, whichever window they
// were in. The latter would otherwise stay until their address was used again.
void windowDestroyed(Window& window)
{
    // Interfaces of its views go with their views; the window's goes with its QWindow.
    auto& ids = registry();
    for (auto it = ids.begin(); it != ids.end();) {
        auto* iface = static_cast<ViewInterface*>(QAccessible::accessibleInterface(it->second));
        View* v = iface ? iface->view() : nullptr;
        if (!v || v->window() == &window) {
            // The interface is deleted before the entry is erased, because the entry holds its id.
            if (iface) QAccessible::deleteAccessibleInterface(it->second);
            it = ids.erase(it);
        } else {
            ++it;
        }
    }
}

void windowShown(Window& window)
{
    // With no assistive client listening, no event is built and no interface is created.
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(&window.native(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

void focusChanged(Window& window, View& view)
{
    // A window that is not key can change its first responder without moving the user's keyboard
    // focus.
    if (!QAccessible::isActive() || !window.isKeyWindow()) return;
    QAccessibleEvent event(interfaceFor(view), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

// Does not know what changed, so it announces both name and value. Clients ask for the name again,
// while the value event carries the new text.
void viewChanged(Window&, View& view)
{
    if (!QAccessible::isActive() || !view.window()) return;
    QAccessibleEvent name(interfaceFor(view), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleValueChangeEvent value(interfaceFor(view), QString::fromStdString(view.accessibility().value));
    QAccessible::updateAccessibility(&value);
}

} // namespace platform::shell::accessibility
