#pragma once

#include "Platform/Scene/Forward.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::scene {

// A named shader input. Shaders hold their uniforms by shared pointer, so whoever made one can
// keep it and change its value after the shader is assigned; `revision` tells a renderer when to
// upload it again.
class Uniform {
public:
    enum class Type { floatValue, vec2, vec3, vec4, texture };

    static std::shared_ptr<Uniform> makeFloat(std::string name, double v);
    static std::shared_ptr<Uniform> makeVec2(std::string name, double x, double y);
    static std::shared_ptr<Uniform> makeVec3(std::string name, double x, double y, double z);
    static std::shared_ptr<Uniform> makeVec4(std::string name, double x, double y, double z, double w);
    static std::shared_ptr<Uniform> makeTexture(std::string name, std::shared_ptr<const Texture> texture);

    const std::string& name() const { return name_; }
    Type type() const { return type_; }
    std::uint64_t revision() const { return revision_; }

    // Components beyond the type's count read 0.
    const std::array<double, 4>& components() const { return value_; }
    double floatValue() const { return value_[0]; }
    const std::shared_ptr<const Texture>& texture() const { return texture_; }

    // Each setter also fixes the type.
    void setFloat(double v) { set(Type::floatValue, {v, 0, 0, 0}); }
    void setVec2(double x, double y) { set(Type::vec2, {x, y, 0, 0}); }
    void setVec3(double x, double y, double z) { set(Type::vec3, {x, y, z, 0}); }
    void setVec4(double x, double y, double z, double w) { set(Type::vec4, {x, y, z, w}); }
    void setTexture(std::shared_ptr<const Texture> texture);

    Uniform(std::string name, Type type) : name_(std::move(name)), type_(type) {}

private:
    void set(Type type, std::array<double, 4> value);

    std::string name_;
    Type type_;
    std::array<double, 4> value_{};
    std::shared_ptr<const Texture> texture_;
    std::uint64_t revision_ = 0;
};

} // namespace platform::scene
