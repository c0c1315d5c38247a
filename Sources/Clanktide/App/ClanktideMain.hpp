#pragma once

#include <string>
#include <vector>

namespace clanktide {

// The process entry: the icon writer and the self-check run alone and exit; anything else starts
// the desktop application.
namespace ClanktideMain {

// The whole argument list, the program path first; returns the exit status.
int main(const std::vector<std::string>& arguments);

} // namespace ClanktideMain

} // namespace clanktide
