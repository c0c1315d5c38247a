#pragma once

#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/Control.hpp"
#include "Platform/Shell/Label.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clanktide {

// A caption between a previous and a next button that steps through a list of texts with wrap-
// around, used where a pop-up button would be. The buttons, the arrow keys and the scroll wheel
// step it; `onAction` follows every step the user makes. It offers a pop-up button's item API.
// Coordinates are y-up. Main thread only.
class VisualSelector : public platform::shell::Control {
public:
    // Scroll events this close after the last one that stepped are ignored, seconds.
    static constexpr double scrollInterval = 0.16;
    // Smaller scroll deltas step nothing.
    static constexpr double scrollThreshold = 0.2;
    // The caption's text while nothing is selected.
    static constexpr const char* noneCaption = "—";

    explicit VisualSelector(platform::geometry::Rect frame = {});

    // --- Items (each call refreshes the display) --------------------------------------------
    // Appends; the selection becomes max(index, 0), or none when that is no item.
    void addItems(const std::vector<std::string>& titles);
    void addItem(const std::string& title);
    void removeAllItems();
    // The index when it is an item's, else none (−1).
    void selectItem(int index);
    // The first item with that title; nothing changes (no refresh either) when none has it.
    void selectItem(const std::string& title);
    std::optional<std::string> selectedTitle() const;
    int numberOfItems() const { return int(values_.size()); }
    int indexOfSelectedItem() const { return index_; }
    const std::vector<std::string>& values() const { return values_; }
    // The timestamp of the last scroll event that stepped; −1 before any.
    double lastScroll() const { return lastScroll_; }

    // Refreshes too: the buttons follow the enabled state.
    void setEnabled(bool enabled);

    platform::shell::Button& previousButton() const { return *prev_; }
    platform::shell::Button& nextButton() const { return *next_; }
    platform::shell::Label& caption() const { return *caption_; }

    // --- Input ------------------------------------------------------------------------------
    // The buttons' action: back from the previous button, forward from the next one.
    void navigate(platform::shell::Control& sender);
    void keyDown(const platform::shell::KeyEvent& event) override;
    void scrollWheel(const platform::shell::ScrollEvent& event) override;
    bool acceptsFirstResponder() const override { return isEnabled(); }
    void layout() override;
    void resizeSubviews(platform::geometry::Size oldBoundsSize) override;

private:
    // By −1 or +1, wrapping; nothing while disabled or with fewer than two items.
    void step(int delta);
    void refresh();

    std::shared_ptr<platform::shell::Button> prev_;
    std::shared_ptr<platform::shell::Button> next_;
    std::shared_ptr<platform::shell::Label> caption_;
    std::vector<std::string> values_;
    int index_ = -1;
    double lastScroll_ = -1;
};

} // namespace clanktide
