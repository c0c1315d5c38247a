#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Node.hpp"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// The "--self-check" mode: scripted scenarios on real scenes and machine nodes that prove, without
// a window, a GPU or an audio device, that the mechanics, the drawing, the theme and the rules
// still behave as designed. Every check returns its first failure text, or none.
namespace clanktide::SelfCheck {

using Failure = std::optional<std::string>;
using Check = std::function<Failure()>;

struct Step {
    std::string name;
    Check check;
};

// The eleven steps, in the order they run.
std::vector<Step> steps();
// Runs the steps in order and returns the first failure. A step that throws fails with
// "<name>: <what()>". Machine rigs stay off for the run, so nothing needs a GPU.
Failure run();
Failure run(const std::vector<Step>& steps);

// The audio step: every sample decodes, on an engine that is never started.
Failure checkAudioResources();

// Red, green and blue each less than 0.02 apart; alpha is not compared.
bool same(platform::graphics::Color a, platform::graphics::Color b);
// The node's accumulated frame, its corners taken from the node's parent (or from `reference`
// when it has none) into `reference`.
platform::geometry::Rect box(const platform::scene::Node& node, const platform::scene::Node& reference);

// A check's rows in order: the first failure, or none.
inline Failure firstFailure(std::initializer_list<Failure (*)()> rows)
{
    for (auto row : rows)
        if (Failure failure = row()) return failure;
    return std::nullopt;
}
template <class Context>
Failure firstFailure(Context& context,
                     std::initializer_list<Failure (*)(std::type_identity_t<Context>&)> rows)
{
    for (auto row : rows)
        if (Failure failure = row(context)) return failure;
    return std::nullopt;
}

// Numbers in failure texts: the shortest form that reads back as the same double, with ".0" for
// whole numbers (94.0, 1.4500000000000002).
std::string number(double value);
// "(x, y)" and "(x, y, w, h)" with numbers in that form.
std::string point(platform::geometry::Point p);
std::string rect(platform::geometry::Rect r);

} // namespace clanktide::SelfCheck
