#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"

#include <string>
#include <unordered_map>

namespace clanktide {

// What the garage, the machine cards and the HUD say about a machine.
struct BotIdentity {
    std::string weaponName;
    std::string roleLabel;
    std::string specialty;

    // Every machine's identity, built once.
    static const std::unordered_map<BotKind, BotIdentity>& catalog();
    // The machine's entry in the catalogue.
    static const BotIdentity& of(BotKind kind);
};

} // namespace clanktide
