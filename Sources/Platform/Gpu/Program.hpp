#pragma once

#include "Platform/Gpu/GpuObject.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::gpu {

// A linked GLSL program of the shared context, with its uniform locations looked up once.
class Program {
public:
    unsigned name() const { return object_.name(); }
    // -1 for a name the program does not use. Needs the context current.
    int location(std::string_view uniform);

private:
    friend class ProgramCache;
    GpuObject object_;
    std::unordered_map<std::string, int> locations_;
};

} // namespace platform::gpu
