/*
 * Maps a screen and the saved machine to the title, subtitle and button texts, with no state of
 * its own.
 */
#include "ClanktideCore/Screens/GarageScreen.hpp"

#include "ClanktideCore/Model/Catalog/BotKind.hpp"

namespace clanktide {

namespace {
// The length of a single match, seconds, as the ready screen announces it.
constexpr int matchSeconds = 120;
} // namespace

// Each screen returns all four texts at once in the order title, subtitle, primary, secondary, so
// swapping the last two swaps the buttons. nullopt hides a button: the finishing bay has no
// primary one, which GarageLayout relies on when it moves the secondary button to the right edge.
GarageScreenText GarageScreenText::of(GarageScreen screen, BotSelection saved, const std::string& resultTitle,
                                      const std::string& resultDetail)
{
    switch (screen) {
    case GarageScreen::garage:
        return {"Select machine",
                std::to_string(BotKind::count) +
                    " machines. Choose a chassis to inspect its weapon and drive.",
                "READY MATCH →", std::nullopt};
    case GarageScreen::ready:
        return {"READY FOR CONTACT",
                saved.displayName() + " vs VORKA BOT / " + std::to_string(matchSeconds) + " SECOND MATCH",
                "START MATCH →", "CHANGE MACHINE"};
    case GarageScreen::paused:
        return {"MATCH PAUSED", "Simulation stopped. Resume when you are ready.", "RESUME MATCH →",
                "LEAVE FOR GARAGE"};
    case GarageScreen::results:
        return {resultTitle, resultDetail, "REMATCH →", "GARAGE"};
    case GarageScreen::store:
        return {"THE FINISHING BAY", "Optional cosmetic finishes. No competitive advantage.", std::nullopt,
                "BACK TO GARAGE"};
    // The way back is the primary button here, unlike in the finishing bay.
    case GarageScreen::closeup:
        return {saved.displayName(), "MACHINE INSPECTION / ACTUAL IN-GAME GEOMETRY", "BACK TO GARAGE",
                std::nullopt};
    }
    // Reached just by a value outside the enum; gives empty texts and no buttons.
    return {};
}

} // namespace clanktide
