#pragma once

#include <stdexcept>
#include <string>

namespace platform::scene {

// A programming error in building a node tree (a second parent, a cycle). The tree is left as it
// was; callers are not expected to recover.
class TreeError : public std::logic_error {
public:
    explicit TreeError(const std::string& message) : std::logic_error(message) {}
};

} // namespace platform::scene
