/*
 * Hands the command line, program name included, and the diagnostics factory to the application.
 */
#include "Clanktide/App/ClanktideMain.hpp"
#include "Clanktide/Diagnostics/DiagnosticTools.hpp"

int main(int argc, char** argv)
{
    return clanktide::ClanktideMain::main(std::vector<std::string>(argv, argv + argc),
                                          &clanktide::DiagnosticTools::make);
}
