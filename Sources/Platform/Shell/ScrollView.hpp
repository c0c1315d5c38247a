#pragma once

#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/View.hpp"

#include <memory>

namespace platform::shell {

// A view that shows part of a larger document view through a clipping view, scrolled by the
// wheel (a notch is 40 points) or by precise deltas. An overlay scroller appears while scrolling
// and fades. Only the part that shows is ever drawn.
class ScrollView : public View {
public:
    static constexpr double pointsPerNotch = 40;

    explicit ScrollView(geometry::Rect frame = {});

    const std::shared_ptr<View>& documentView() const { return document_; }
    void setDocumentView(std::shared_ptr<View> document);
    // The clipping view whose bounds origin is the scroll position, in document coordinates.
    const std::shared_ptr<View>& contentView() const { return clip_; }
    // The size of the visible area.
    geometry::Size contentSize() const;
    // The part of the document that shows, in document coordinates.
    geometry::Rect documentVisibleRect() const;

    bool hasVerticalScroller() const { return vertical_; }
    void setHasVerticalScroller(bool has);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);

    void scrollToTop();
    // Scrolls as little as needed to show the rectangle (document coordinates).
    void scrollRectToVisible(geometry::Rect rect);
    // The scroll position: the distance the top of the document is scrolled out of view.
    double verticalOffset() const;
    void setVerticalOffset(double offset);
    double maximumVerticalOffset() const;

    void scrollWheel(const ScrollEvent& event) override;
    void layout() override;
    void resizeSubviews(geometry::Size oldBoundsSize) override;
    AccessibilityInfo accessibility() const override;

    // The scroller's knob (for tests): shown while scrolling.
    const std::shared_ptr<View>& scroller() const { return scroller_; }

private:
    void placeScroller();
    void flashScroller();

    std::shared_ptr<View> clip_;
    std::shared_ptr<View> document_;
    std::shared_ptr<View> scroller_;
    bool vertical_ = false;
    bool drawsBackground_ = true;
    Timer fade_;
};

} // namespace platform::shell
