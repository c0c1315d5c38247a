#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace clanktide {

class CheckpointHost;
class CheckpointTools;

// The process entry: the icon writer and the self-check run alone and exit; anything else starts
// the desktop application.
namespace ClanktideMain {

// Makes the diagnostics tools for the controller (they live outside the application library).
using CheckpointToolsFactory = std::function<std::shared_ptr<CheckpointTools>(std::weak_ptr<CheckpointHost>)>;

// The whole argument list, the program path first; returns the exit status.
int main(const std::vector<std::string>& arguments, CheckpointToolsFactory tools = {});

} // namespace ClanktideMain

} // namespace clanktide
