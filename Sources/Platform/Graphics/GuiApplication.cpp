#include "Platform/Graphics/GuiApplication.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <stdexcept>

namespace platform::graphics {

void ensureGuiApplication()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QCoreApplication::instance())
        throw std::logic_error("a non-GUI application object exists; fonts need a GUI application");
    // Only when nobody chose a platform: a headless run has no display to connect to.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "clanktide";
    static char* argv[] = {name, nullptr};
    // Kept for the whole process; destroying it at exit would race other static destructors.
    new QGuiApplication(argc, argv);
}

} // namespace platform::graphics
