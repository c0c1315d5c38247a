// The finishing bay of the garage: its picker, the apply action and the finish preview.

#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/GaragePreview.hpp"
#include "ClanktideCore/Screens/GarageUI.hpp"
#include "ClanktideCore/Screens/VisualSelector.hpp"
#include "Platform/Shell/SceneView.hpp"

#include <string>
#include <vector>

namespace clanktide {

// Refills the picker while keeping the choice. The kept title has to be read before removeAllItems
// takes the old entries away.
void GarageUI::fillFinishBay()
{
    // The title picked last survives the picker's refill; else the saved finish; else the first.
    std::optional<std::string> keep = finishPicker_->selectedTitle();
    if (!keep) {
        // The preference holds an ID but the picker selects by title, so the ID goes through the
        // catalogue first. An ID without a match leaves `keep` empty, and no entry is selected
        // explicitly.
        const std::optional<std::string> saved = preferences_.preferredFinishID();
        if (const CosmeticFinish* finish = BotSurfaceArt::finish(saved))
            keep = std::string(finish->displayName);
    }
    std::vector<std::string> names;
    for (const CosmeticFinish& finish : BotSurfaceArt::finishes())
        names.emplace_back(finish.displayName);
    finishPicker_->removeAllItems();
    finishPicker_->addItems(names);
    if (keep) finishPicker_->selectItem(*keep);
    finishPicker_->setEnabled(true);
    applyFinish_->setEnabled(finishPicker_->numberOfItems() > 0);
    refreshFinishPreview();
}

// Reuses the machine on show while its kind matches the selection and the view still has a scene,
// which then needs just a new layout. Otherwise it builds a fresh machine, which must be given the
// applied finish again.
void GarageUI::refreshFinishPreview()
{
    const BotSelection saved = selection();
    if (finishBot_ && finishBot_->kind() == saved.kind && finishPreview_->scene()) {
        layoutPreview(*finishPreview_);
        return;
    }
    auto bot = GaragePreview::present(*finishPreview_, saved, GaragePreview::finishDetail);
    finishBot_ = bot;
    BotSurfaceArt::applyFinish(*bot, appliedFinishID_);
    layoutPreview(*finishPreview_);
}

// Turns the picked title into an ID, then saves, records and shows it before telling the listener.
// No title, or one without an ID, counts as removing the finish.
void GarageUI::applyFinishPressed()
{
    const std::optional<std::string> title = finishPicker_->selectedTitle();
    const std::optional<std::string> id = title ? BotSurfaceArt::finishID(*title) : std::nullopt;
    if (!id) {
        clearFinish();
        return;
    }
    preferences_.setPreferredFinishID(*id);
    appliedFinishID_ = id;
    if (finishBot_) {
        BotSurfaceArt::applyFinish(*finishBot_, id);
        previewChanged(*finishPreview_);
    }
    // Calls a copy, so a listener that replaces onFinishChanged does not destroy the function
    // while it runs.
    if (auto callback = onFinishChanged) callback(id);
}

// Strips the finish from the state and the preview and reports nullopt. The saved preference is
// left as it was.
void GarageUI::clearFinish()
{
    appliedFinishID_.reset();
    if (finishBot_) {
        BotSurfaceArt::applyFinish(*finishBot_, std::nullopt);
        previewChanged(*finishPreview_);
    }
    if (auto callback = onFinishChanged) callback(std::nullopt);
}

} // namespace clanktide
