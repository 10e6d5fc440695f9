#pragma once
// What every scene builder builds with: a named node at a point with a size, a picture of the
// assets, and labels in a scene's own style. A scene keeps its style, not a copy of the helpers:
//     const scene_build::Labels<Vec2> text{{.color = L::kBodyText}};
//     text(root, "Title", "HOW TO PLAY", 44, {0, 312}, {700, 60}, L::kGold, true);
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

// A picture of the assets on a node that shows none yet.
inline engine::Image& picture(engine::Node& n, std::string_view asset, engine::Color c = engine::Color::white()) {
    return n.add<engine::Image>(pic(asset), c);
}

// A scene's pictures in their own nodes: named, at a point (Pos: Vec2 or Vec3), with a size.
template <class Pos>
struct Pictures {
    bool keepAspect = false;  // fitted into the size without stretching
    engine::Node& operator()(engine::Node& parent, const std::string& name, std::string_view asset, Pos pos,
                             engine::Vec2 size) const {
        engine::Node& n = place(parent, name, pos, size);
        engine::Image& image = n.add<engine::Image>(pic(asset));
        if (keepAspect) image.preserveAspect = true;
        return n;
    }
};

struct TextStyle {
    engine::Color color = engine::Color::white();
    bool bold = false;
    engine::Color outline{0, 0, 0, 0};  // none
    engine::Align align = engine::Align::Center;
    bool wrap = false;
    // A line longer than its box: left as it is, shrunk, cut or both; shrunk to no less than
    // this share of the size (0: the text's own lower bound).
    engine::TextFit fit = engine::TextFit::None;
    float fitMinShare = 0;
};

// A scene's labels: a named node at a point (Pos: Vec2 or Vec3) with a box, holding a text in the
// scene's style. A call may change the style's colour, weight or alignment by adding a Color, a
// bool (bold) or an Align, in any order.
template <class Pos>
struct Labels {
    TextStyle style;

    template <class... Changes>
    engine::Text& operator()(engine::Node& parent, const std::string& name, const std::string& text, float size,
                             Pos pos, engine::Vec2 box, Changes... changes) const {
        TextStyle s = style;
        (change(s, changes), ...);
        engine::Node& n = place(parent, name, pos, box);
        engine::Text& t = n.add<engine::Text>(text, size, s.color, s.align);
        t.bold = s.bold;
        t.outline = s.outline;
        t.wrap = s.wrap;
        if (s.fit != engine::TextFit::None) t.setFit(s.fit, t.fontSize() * s.fitMinShare);
        return t;
    }

private:
    static void change(TextStyle& s, engine::Color c) { s.color = c; }
    static void change(TextStyle& s, bool bold) { s.bold = bold; }
    static void change(TextStyle& s, engine::Align a) { s.align = a; }
    template <class T>
    static void change(TextStyle&, T) = delete;  // nothing else changes a label
};

} // namespace scene_build
