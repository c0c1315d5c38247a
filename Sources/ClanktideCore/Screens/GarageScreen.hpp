#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

#include <optional>
#include <string>

namespace clanktide {

// The screens of the garage, in their declaration order. The game shows `garage`, `ready` and
// `store` (the finishing bay); the other three are there for tools that stage them.
enum class GarageScreen { garage, ready, paused, results, store, closeup };

// The texts a screen switch puts up; a button without a title is hidden.
struct GarageScreenText {
    std::string title;
    std::string subtitle;
    std::optional<std::string> primary;
    std::optional<std::string> secondary;

    // `saved` is the machine the player has chosen; `resultTitle` and `resultDetail` are shown
    // on the results screen only.
    static GarageScreenText of(GarageScreen screen, BotSelection saved, const std::string& resultTitle = {},
                               const std::string& resultDetail = {});
};

// Which widgets a screen shows.
namespace garage_screen {

constexpr bool showsRoster(GarageScreen s) { return s == GarageScreen::garage; }
constexpr bool showsStoreButton(GarageScreen s) { return s == GarageScreen::garage; }
constexpr bool showsWindowedChoice(GarageScreen s)
{
    return s == GarageScreen::garage || s == GarageScreen::paused;
}
// The inspection card: the model, its factory card, the preview and the key help.
constexpr bool showsInspectionCard(GarageScreen s) { return s != GarageScreen::store; }
constexpr bool showsFinishBay(GarageScreen s) { return s == GarageScreen::store; }
// The bottom strip holds the action buttons on these two; elsewhere they sit on the canvas.
constexpr bool showsActionStrip(GarageScreen s)
{
    return s == GarageScreen::garage || s == GarageScreen::ready;
}

} // namespace garage_screen

} // namespace clanktide
