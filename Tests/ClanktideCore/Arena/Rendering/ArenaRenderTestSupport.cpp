/*
 * Registers the GUI application while this program's static objects are initialised.
 */
#include "Platform/Render/GuiTestApplication.hpp"

namespace {
const auto* environment = test_support::registerGuiApplication();
}
