/*
 * Keeps a list of texts with an index into it and shows the chosen text between two buttons.
 * Clicks, arrow keys and the wheel all end in step(), which moves the index, refreshes and sends
 * the action; the item calls change the list or index directly and send none. refresh() derives
 * the caption, tooltip, button states and accessibility value from values_ and index_, so a change
 * to either has to be followed by it.
 */
#include "ClanktideCore/Screens/VisualSelector.hpp"

#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using platform::geometry::Rect;
using platform::geometry::Size;
using platform::shell::Button;
using platform::shell::ButtonKind;
using platform::shell::Control;
using platform::shell::KeyEvent;
using platform::shell::Label;
using platform::shell::ScrollEvent;
namespace KeyCode = platform::shell::KeyCode;

namespace {

constexpr double buttonWidthLimit = 25;
constexpr double buttonHeightLimit = 26;
constexpr double captionHeight = 16;
constexpr double captionFontSize = 11;

} // namespace

VisualSelector::VisualSelector(Rect frame)
    : Control(frame), prev_(std::make_shared<Button>("‹", ButtonKind::push)),
      next_(std::make_shared<Button>("›", ButtonKind::push)), caption_(std::make_shared<Label>())
{
    caption_->setFont(PitTheme::font(captionFontSize, PitTheme::FontWeight::semibold));
    caption_->setAlignment(platform::graphics::TextAlignment::center);
    prev_->setAccessibilityLabel("Previous choice");
    next_->setAccessibilityLabel("Next choice");
    for (Button* button : {prev_.get(), next_.get()})
        button->onAction = [this](Control& sender) { navigate(sender); };
    addSubview(prev_);
    addSubview(caption_);
    addSubview(next_);
    setAccessibilityRole(platform::shell::AccessibilityRole::group);
    setAccessibilityChildren({prev_, caption_, next_});
    // Both calls need the children in place. The list is still empty here, so refresh() shows
    // noneCaption and disables both buttons.
    layout();
    refresh();
}

void VisualSelector::addItems(const std::vector<std::string>& titles)
{
    values_.insert(values_.end(), titles.begin(), titles.end());
    // With −1 selected, wanted is 0, so the first titles added to an empty list select item 0.
    // Appending moves no existing item, so a valid selection stays as it is.
    const int wanted = std::max(index_, 0);
    index_ = wanted < numberOfItems() ? wanted : -1;
    refresh();
}

void VisualSelector::addItem(const std::string& title) { addItems({title}); }

void VisualSelector::removeAllItems()
{
    values_.clear();
    index_ = -1;
    refresh();
}

void VisualSelector::selectItem(int index)
{
    index_ = index >= 0 && index < numberOfItems() ? index : -1;
    refresh();
}

void VisualSelector::selectItem(const std::string& title)
{
    const auto found = std::find(values_.begin(), values_.end(), title);
    if (found == values_.end()) return;
    index_ = int(found - values_.begin());
    refresh();
}

std::optional<std::string> VisualSelector::selectedTitle() const
{
    if (index_ < 0 || index_ >= numberOfItems()) return std::nullopt;
    return values_[size_t(index_)];
}

void VisualSelector::setEnabled(bool enabled)
{
    // The base goes first because refresh() reads isEnabled().
    Control::setEnabled(enabled);
    refresh();
}

void VisualSelector::navigate(Control& sender) { step(&sender == prev_.get() ? -1 : 1); }

void VisualSelector::keyDown(const KeyEvent& event)
{
    switch (event.keyCode) {
    case KeyCode::leftArrow:
    case KeyCode::upArrow:
        step(-1);
        return;
    case KeyCode::rightArrow:
    case KeyCode::downArrow:
        step(1);
        return;
    default:
        Control::keyDown(event);
    }
}

void VisualSelector::scrollWheel(const ScrollEvent& event)
{
    // After a step at 10.0 an event at 10.1 is dropped and one at 10.2 passes.
    if (event.timestamp <= lastScroll_ + scrollInterval) return;
    const double delta = std::abs(event.deltaX) > std::abs(event.deltaY) ? event.deltaX : event.deltaY;
    // Written as a negation so that a NaN delta is dropped too. Returning before the timestamp is
    // stored keeps tiny movements from extending the quiet interval.
    if (!(std::abs(delta) > scrollThreshold)) return;
    lastScroll_ = event.timestamp;
    step(delta < 0 ? 1 : -1);
}

void VisualSelector::step(int delta)
{
    const int count = numberOfItems();
    if (!isEnabled() || count < 2) return;
    // Adding count keeps the left side from going negative: with 3 items, back from 0 gives (0 − 1
    // + 3) % 3 = 2, and forward from 2 gives 6 % 3 = 0.
    index_ = (index_ + delta + count) % count;
    refresh();
    // Sent last, so a handler already sees the new selection and caption.
    sendAction();
}

void VisualSelector::refresh()
{
    const auto title = selectedTitle();
    caption_->setText(title ? *title : noneCaption);
    caption_->setToolTip(title ? *title : std::string());
    // The same condition under which step() moves, so an enabled button has an effect.
    const bool stepping = isEnabled() && numberOfItems() > 1;
    prev_->setEnabled(stepping);
    next_->setEnabled(stepping);
    setAccessibilityValue(caption_->text());
}

void VisualSelector::layout()
{
    Control::layout();
    const Size size = bounds().size;
    // A width of 60 gives buttons of 15 and a caption of 28; a width of 200 hits the limit, giving
    // 25 and 148.
    const double width = std::min(0.25 * size.width, buttonWidthLimit);
    const double height = std::min(size.height, buttonHeightLimit);
    const double y = (size.height - height) / 2;
    prev_->setFrame({0, y, width, height});
    next_->setFrame({size.width - width, y, width, height});
    // Leaves a gap of 1 on either side. Below a width of 4 the difference would be negative, hence
    // the floor of 0.
    caption_->setFrame({width + 1, (size.height - captionHeight) / 2,
                        std::max(size.width - 2 * width - 2, 0.0), captionHeight});
}

void VisualSelector::resizeSubviews(Size) { setNeedsLayout(); }

} // namespace clanktide
