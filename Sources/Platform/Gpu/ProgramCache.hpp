#pragma once

#include "Platform/Gpu/GpuObject.hpp"
#include "Platform/Gpu/Program.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::gpu {

// Programs compiled from GLSL sources on first use and kept, keyed by their vertex and fragment
// sources; a vertex stage shared by many programs is compiled once. A pair that fails is kept as
// failed with the driver's log, so it is never compiled again. Everything is forgotten when the
// context is lost and remade on demand. Needs the shared context current.
class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // Null when a stage does not compile or the program does not link; `log` then holds why.
    Program* program(std::string_view vertexSource, std::string_view fragmentSource,
                     std::string* log = nullptr);

    // Forgets every program (deleted when their context lives).
    void clear();

private:
    struct Entry {
        std::unique_ptr<Program> program;
        std::string log;
    };
    unsigned vertexStage(std::string_view source, std::string& log);
    void forgetLost();

    std::uint64_t generation_ = 0;
    std::unordered_map<std::string, GpuObject> vertexStages_;
    std::unordered_map<std::string, Entry> programs_; // by vertex source, a zero byte, fragment source
};

} // namespace platform::gpu
