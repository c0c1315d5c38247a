#pragma once

#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace drawing_test {

inline void expectRect(platform::geometry::Rect got, platform::geometry::Rect want, double tolerance = 1e-9)
{
    EXPECT_NEAR(got.minX(), want.minX(), tolerance);
    EXPECT_NEAR(got.minY(), want.minY(), tolerance);
    EXPECT_NEAR(got.width(), want.width(), tolerance);
    EXPECT_NEAR(got.height(), want.height(), tolerance);
}

// The node found by a search pattern, failing the test when there is none.
template <class T = platform::scene::Node>
std::shared_ptr<T> found(const platform::scene::Node& root, std::string_view pattern)
{
    auto node = root.childNodeAs<T>(pattern);
    EXPECT_NE(node, nullptr) << pattern;
    return node;
}

// The box of the outline a lit plate was made for (its outer crop's mask).
inline platform::geometry::Rect plateOutline(const clanktide::WorldLitPlate& plate)
{
    using namespace platform::scene;
    auto outline = plate.children().empty() ? nullptr : plate.children()[0]->as<CropNode>();
    auto mask = outline ? std::dynamic_pointer_cast<ShapeNode>(outline->maskNode()) : nullptr;
    return mask ? mask->path().boundingBox() : platform::geometry::Rect::null();
}

} // namespace drawing_test
