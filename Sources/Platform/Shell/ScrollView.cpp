/*
 * Scrolls a document vertically by moving the bounds origin of the clip view that holds it. Wheel
 * events, scrollRectToVisible and resizes all go through setVerticalOffset, which clamps the
 * offset, turns it into a bounds origin and places the scroller knob. An offset is the distance
 * from the document's top, whichever way its y axis runs.
 */
#include "Platform/Shell/ScrollView.hpp"

#include "Platform/Shell/Appearance.hpp"

#include <algorithm>
#include <cmath>

namespace platform::shell {

using geometry::Point;
using geometry::Rect;
using geometry::Size;

namespace {

// The clip view takes the document's orientation, so its bounds origin is a document point.
class ClipView : public View {
public:
    using View::View;
    // Weak, so the clip view does not by itself keep a replaced document alive.
    std::weak_ptr<View> document;
    bool isFlipped() const override
    {
        auto doc = document.lock();
        return doc ? doc->isFlipped() : false;
    }
};

constexpr double fadeDelay = 0.8;
constexpr double fadeSteps = 8;

} // namespace

ScrollView::ScrollView(Rect frame) : View(frame)
{
    setBackgroundColor(Appearance::windowColor());
    clip_ = std::make_shared<ClipView>(Rect(0, 0, frame.size.width, frame.size.height));
    clip_->setMasksToBounds(true);
    clip_->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
    addSubview(clip_);
    scroller_ = std::make_shared<View>();
    scroller_->setBackgroundColor(Appearance::scrollerColor());
    // The knob starts out transparent and shows only once flashScroller raises its alpha.
    scroller_->setAlpha(0);
    scroller_->setAccessibilityHidden(true);
    addSubview(scroller_);
}

void ScrollView::setDocumentView(std::shared_ptr<View> document)
{
    if (document_) document_->removeFromSuperview();
    document_ = std::move(document);
    // The clip view learns of the document before it is added and scrolled, so its orientation is
    // already right when offsets are worked out.
    static_cast<ClipView&>(*clip_).document = document_;
    if (document_) {
        // The clip view resizes with the scroll view; the document must keep its own size, or
        // there would be nothing left to scroll.
        document_->setAutoresizingMask(viewNotSizable);
        clip_->addSubview(document_);
    }
    scrollToTop();
}

Size ScrollView::contentSize() const { return clip_->frame().size; }
Rect ScrollView::documentVisibleRect() const { return clip_->bounds(); }

void ScrollView::setHasVerticalScroller(bool has) { vertical_ = has; }

void ScrollView::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    setBackgroundColor(draws ? Appearance::windowColor() : graphics::Color::clear());
}

double ScrollView::maximumVerticalOffset() const
{
    if (!document_) return 0;
    // A document 500 high in a clip 200 high scrolls by up to 300; a shorter one gives 0.
    return std::max(0.0, document_->frame().height() - clip_->bounds().height());
}

double ScrollView::verticalOffset() const
{
    if (!document_) return 0;
    Rect b = clip_->bounds();
    // Flipped documents count down from their top (y 0); y-up ones from their max y.
    return document_->isFlipped() ? b.minY() - document_->frame().minY()
                                  : document_->frame().maxY() - b.maxY();
}

void ScrollView::setVerticalOffset(double offset)
{
    if (!document_) return;
    // Clamping would let NaN through, because its comparisons are all false. Infinite offsets also
    // go to the top.
    if (!std::isfinite(offset)) offset = 0;
    offset = std::clamp(offset, 0.0, maximumVerticalOffset());
    Rect b = clip_->bounds();
    // The inverse of verticalOffset. For a y-up document from 0 to 500 and a clip 200 high, offset
    // 100 gives y 200; the bounds then end at 400, which reads back as 100.
    double y = document_->isFlipped() ? document_->frame().minY() + offset
                                      : document_->frame().maxY() - offset - b.height();
    // Keeping x at the document's left edge rules out sideways scrolling.
    clip_->setBoundsOrigin({document_->frame().minX(), y});
    placeScroller();
}

void ScrollView::scrollToTop() { setVerticalOffset(0); }

void ScrollView::scrollRectToVisible(Rect rect)
{
    if (!document_ || rect.isNull()) return;
    Rect visible = clip_->bounds();
    double offset = verticalOffset();
    // Scrolls no further than needed, and a rect already in view moves nothing. With 0 to 100
    // visible in a flipped document, a rect from 150 to 180 scrolls by 80. One from 150 to 400
    // scrolls by 150, not 300, because the smaller distance stops where the rect's top meets the
    // visible top.
    if (document_->isFlipped()) {
        if (rect.minY() < visible.minY())
            offset -= visible.minY() - rect.minY();
        else if (rect.maxY() > visible.maxY())
            offset += std::min(rect.maxY() - visible.maxY(), rect.minY() - visible.minY());
    } else {
        if (rect.maxY() > visible.maxY())
            offset -= rect.maxY() - visible.maxY();
        else if (rect.minY() < visible.minY())
            offset += std::min(visible.minY() - rect.minY(), visible.maxY() - rect.maxY());
    }
    setVerticalOffset(offset);
}

void ScrollView::scrollWheel(const ScrollEvent& event)
{
    // With nothing to scroll the event goes to the base class. A scrollable view keeps it even at
    // the end of its range.
    if (!vertical_ || !document_ || maximumVerticalOffset() <= 0) {
        View::scrollWheel(event);
        return;
    }
    double points = event.hasPreciseDeltas ? event.deltaY : event.deltaY * pointsPerNotch;
    // A wheel turned away from the user shows what lies above.
    setVerticalOffset(verticalOffset() - points);
    flashScroller();
}

void ScrollView::placeScroller()
{
    Rect b = bounds();
    double max = maximumVerticalOffset();
    if (!document_ || max <= 0 || b.height() <= 0) {
        scroller_->setHidden(true);
        return;
    }
    scroller_->setHidden(false);
    double docHeight = document_->frame().height();
    // The knob takes the visible share of the height: 200 of 500 gives 80. That leaves 200 - 80 -
    // 4 = 116 of travel, so at offset 150 of 300 the knob sits 2 + 58 = 60 from the top. The
    // minimum of 20 keeps it visible beside very long documents.
    double knob = std::max(20.0, b.height() * b.height() / docHeight);
    double travel = b.height() - knob - 4;
    double fromTop = 2 + travel * verticalOffset() / max;
    double y = isFlipped() ? b.minY() + fromTop : b.maxY() - fromTop - knob;
    double w = Appearance::scrollerWidth;
    scroller_->setFrame({b.maxX() - w - 2, y, w, knob});
    scroller_->setCornerRadius(w / 2);
}

void ScrollView::flashScroller()
{
    scroller_->setAlpha(1);
    // Holds, then fades in a few steps.
    auto weak = std::weak_ptr<View>(scroller_);
    // The weak knob is checked before this is touched, since the knob normally goes away with the
    // scroll view.
    fade_ = MainQueue::after(fadeDelay, [this, weak] {
        if (weak.expired()) return;
        // The same handle now holds the repeating timer instead of the delay, so the cancel below
        // stops the fade.
        fade_ = Timer::repeating(0.03, [this, weak] {
            auto knob = weak.lock();
            if (!knob) return;
            // Each tick takes off an eighth, so a knob at full alpha is gone on the eighth tick.
            double next = knob->alpha() - 1.0 / fadeSteps;
            knob->setAlpha(std::max(0.0, next));
            if (next <= 0) fade_.cancel();
        });
    });
}

void ScrollView::layout() { placeScroller(); }

void ScrollView::resizeSubviews(Size oldBoundsSize)
{
    // Read before the subviews change size, because the offset depends on the clip's bounds.
    // Setting it again afterwards keeps the same distance from the top, clamped to the new range:
    // offset 300 in a document 500 high becomes 200 when the clip grows from 200 to 300.
    double offset = verticalOffset();
    View::resizeSubviews(oldBoundsSize);
    setVerticalOffset(offset);
}

AccessibilityInfo ScrollView::accessibility() const
{
    AccessibilityInfo info = View::accessibility();
    if (info.role == AccessibilityRole::unknown) info.role = AccessibilityRole::scrollArea;
    return info;
}

} // namespace platform::shell
