/*
 * Builds rigs according to one process-wide set of switches, so the setters affect later calls of
 * make and leave rigs already handed out alone.
 */
#include "ClanktideCore/Machines/MachineRig.hpp"

#include "ClanktideCore/Machines/ModelRig.hpp"

namespace clanktide {

namespace {

struct RigSwitches {
    bool enabled = true;
    MachineRig::Factory factory;
};

RigSwitches& switches()
{
    static RigSwitches s;
    return s;
}

std::shared_ptr<MachineRig> loadRig(BotKind kind, double detail) { return ModelRig::make(kind, detail); }

} // namespace

std::shared_ptr<MachineRig> MachineRig::make(BotKind kind, double detail)
{
    const RigSwitches& s = switches();
    if (!s.enabled) return nullptr;
    // A replacement factory is asked only while rigs are enabled, and its result, null included,
    // is returned without trying the model.
    return s.factory ? s.factory(kind, detail) : loadRig(kind, detail);
}

bool MachineRig::rigsEnabled() { return switches().enabled; }
void MachineRig::setRigsEnabled(bool enabled) { switches().enabled = enabled; }
void MachineRig::setFactory(Factory factory) { switches().factory = std::move(factory); }

} // namespace clanktide
