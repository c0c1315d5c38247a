#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"

#include <optional>
#include <string>

namespace clanktide {

// Result titles, from hit points counted as never below 0: "<KIND> WINS", "VORKA BOT WINS" or
// "DRAW". The knockout title is none while both machines stand.
std::string timeoutTitle(BotKind player, double playerHP, double opponentHP);
std::optional<std::string> knockoutTitle(BotKind player, double playerHP, double opponentHP);
// The result banner's body: "<KIND> <hp>    ·    VORKA BOT <hp>", hit points rounded half away from 0.
std::string resultBody(BotKind player, double playerHP, double opponentHP);

// The knockout check; finishes the match when a machine is down.
void resolveMatch(Match& m);
// Ends the match once: lifecycle, lights, input, both machines stopped dead, banner, callbacks.
void finish(Match& m, const std::string& title);
// Stops a machine dead; no parked velocity comes back to it.
void freeze(Match& m, CombatantSlot slot);
// Weapon off and spun down.
void stopAttacking(BotNode& bot);

} // namespace clanktide
