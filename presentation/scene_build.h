#pragma once
// What every scene builder starts from: a named node at a point with a size, and a picture of
// the assets. Scenes keep their own helpers on top (labels and pictures in their own styles).
#include <concepts>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/ui.h"

namespace scene_build {

inline engine::Picture pic(std::string_view asset) { return engine::Picture::asset(std::string(asset)); }

inline engine::Node& place(engine::Node& parent, const std::string& name, engine::Vec3 pos,
                           engine::Vec2 size = {0, 0}) {
    engine::Node& n = parent.addChild(name);
    n.setLocalPosition(pos);
    n.setSize(size);
    return n;
}

// The same from a flat point, as the lobby's and rewards' layouts give them. A template, so that
// a braced point still picks the form above.
template <std::same_as<engine::Vec2> P>
engine::Node& place(engine::Node& parent, const std::string& name, P pos, engine::Vec2 size) {
    return place(parent, name, engine::Vec3{pos.x, pos.y, 0}, size);
}

} // namespace scene_build
