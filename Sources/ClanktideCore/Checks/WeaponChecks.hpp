#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"

namespace clanktide::SelfCheck {

// Weapon geometry: what each weapon reaches and misses, swept and standing, and the drum tip's exact damage.
Failure checkWeapons();

// The rows, in the order the check runs them; the scenario tests of the match systems call them.
Failure teethClearPods();
Failure barIsNoChassis();
Failure drumReach();
// The keel's HP after kilnjaw's drum strikes it across a gap of g (× 1.5) on a 1120 × 720 scene:
// 94 reaches it, 96 does not.
double drumTipHP(double gap);
Failure drumTip();
Failure keelTail();
Failure hammerStrike();
Failure barSweep();
Failure wedgeAgainstKeel();
Failure wedgeTranslation();

} // namespace clanktide::SelfCheck
