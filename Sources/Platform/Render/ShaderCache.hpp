#pragma once

#include "Platform/Render/ShaderSource.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::render {

// A fragment program a node's shader source became, with its uniform locations looked up once.
class ShaderProgram {
public:
    unsigned id() const { return id_; }
    // -1 for a name the program does not use.
    int location(std::string_view uniform);

private:
    friend class ShaderCache;
    unsigned id_ = 0;
    std::unordered_map<std::string, int> locations_;
};

struct ShaderFailure {
    std::string source;
    std::string log;
};

// Programs keyed by their node fragment source, compiled on first use. The source is the body a
// node's shader carries (see ShaderSource.hpp for what it may use); the empty source is the
// built-in shading. A source that fails is reported once, with its log, and remembered as
// failed, so the nodes carrying it draw with the built-in shading instead.
class ShaderCache {
public:
    ShaderCache();
    ~ShaderCache();
    ShaderCache(const ShaderCache&) = delete;
    ShaderCache& operator=(const ShaderCache&) = delete;

    // Null when the source does not compile or link. Needs the render context current.
    ShaderProgram* program(const std::string& source, NodeKind kind = NodeKind::texture);
    ShaderProgram& builtin(NodeKind kind = NodeKind::texture) { return *program({}, kind); }

    // Called once per failing source; by default the failure goes to standard error.
    void setFailureHandler(std::function<void(const ShaderFailure&)> handler)
    {
        onFailure_ = std::move(handler);
    }
    const std::vector<ShaderFailure>& failures() const { return failures_; }

    // Forgets every program without deleting it (its context is gone).
    void abandon();

private:
    std::unique_ptr<ShaderProgram> compile(const std::string& source, NodeKind kind);

    unsigned vertexShader_ = 0;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::string, std::unique_ptr<ShaderProgram>> programs_[3]; // by kind
    // Sources that failed, whatever kind they were compiled for: reported once.
    std::unordered_map<std::string, bool> failed_;
    std::vector<ShaderFailure> failures_;
    std::function<void(const ShaderFailure&)> onFailure_;
};

} // namespace platform::render
