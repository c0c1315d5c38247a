/*
 * Ends the program with one line on stderr when built-in machine data is broken; missingMachine
 * words the message and hands it to modelFailure.
 */
#include "ClanktideCore/Model/Catalog/ModelError.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace clanktide {

void modelFailure(std::string_view message)
{
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "clanktide: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

void missingMachine(std::string_view table, BotKind kind)
{
    std::string message{table};
    message += " has no entry for machine \"";
    message += kind.rawValue();
    message += '"';
    modelFailure(message);
}

} // namespace clanktide
