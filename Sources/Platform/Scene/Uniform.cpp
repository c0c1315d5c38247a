/*
 * Creates named shader values and changes them in place. The factories construct a uniform and
 * then go through its setter, so it leaves them at revision 1. Numeric setters meet in `set`,
 * while textures have their own path; both replace type and value together and raise the revision.
 */
#include "Platform/Scene/Uniform.hpp"

namespace platform::scene {

std::shared_ptr<Uniform> Uniform::makeFloat(std::string name, double v)
{
    auto u = std::make_shared<Uniform>(std::move(name), Type::floatValue);
    u->setFloat(v);
    return u;
}

std::shared_ptr<Uniform> Uniform::makeVec2(std::string name, double x, double y)
{
    auto u = std::make_shared<Uniform>(std::move(name), Type::vec2);
    u->setVec2(x, y);
    return u;
}

std::shared_ptr<Uniform> Uniform::makeVec3(std::string name, double x, double y, double z)
{
    auto u = std::make_shared<Uniform>(std::move(name), Type::vec3);
    u->setVec3(x, y, z);
    return u;
}

std::shared_ptr<Uniform> Uniform::makeVec4(std::string name, double x, double y, double z, double w)
{
    auto u = std::make_shared<Uniform>(std::move(name), Type::vec4);
    u->setVec4(x, y, z, w);
    return u;
}

std::shared_ptr<Uniform> Uniform::makeTexture(std::string name, std::shared_ptr<const Texture> texture)
{
    auto u = std::make_shared<Uniform>(std::move(name), Type::texture);
    u->setTexture(std::move(texture));
    return u;
}

// Zeroes the numbers, so `components()` holds nothing left from an earlier numeric value.
void Uniform::setTexture(std::shared_ptr<const Texture> texture)
{
    type_ = Type::texture;
    value_ = {};
    texture_ = std::move(texture);
    ++revision_;
}

void Uniform::set(Type type, std::array<double, 4> value)
{
    type_ = type;
    value_ = value;
    texture_.reset();
    // Counts assignments rather than differences: setting an equal value still raises the
    // revision.
    ++revision_;
}

} // namespace platform::scene
