#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"

namespace clanktide::SelfCheck {

// The wall saw's and the corner hammer's cutting material against a keel hull vertex.
Failure checkHazardMaterial();
// The boost meter's recovery at any step size, the rail hazards' layout and their exact contacts.
Failure checkRailHazards();

// The rows, in the order the checks run them; the scenario tests of the hazards call them.
Failure wallSawTooth();
Failure hammerHead();
Failure resourceRecovery();
Failure mechanismCount();
Failure hammersPointInward();
// The spike row's contact, its cooldown and its air gap.
Failure spikeContact();
// The screw's contact and air gap, then no bite while paused and full HP after a reset.
Failure screwContact();

} // namespace clanktide::SelfCheck
