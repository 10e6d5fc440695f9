/*
 * Reads the text list of built raster pictures into a map, picks the built size that best serves a
 * drawn size, and forms the matching file name. A lookup runs find, then chooseSize on the entry,
 * then rasterFile with the size chosen.
 */
#include "platform/picture_list.h"

#include <cstdio>
#include <sstream>

namespace engine {

PictureList PictureList::parse(std::string_view text) {
    PictureList list;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, size;
        BuiltPicture b;
        if (!(fields >> name >> b.natW >> b.natH) || b.natW <= 0 || b.natH <= 0) continue;
        bool ok = true;
        while (ok && fields >> size) {
            int w = 0, h = 0;
            char tail = 0;
            // The trailing %c catches leftovers: "48x48" converts two fields and passes, "48x48a"
            // converts three and drops the whole line.
            ok = std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0;
            if (ok) b.extra.emplace_back(w, h);
        }
        // A name listed twice keeps its last valid line.
        if (ok) list.pictures_[name] = std::move(b);
    }
    return list;
}

const BuiltPicture* PictureList::find(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

// With 24x24 as the SVG's own size and 48x48 and 96x96 as extras, drawing at 40x40 gives 48x48: it
// covers, and 96x96 covers with more area. Drawing at 200x200 is covered by none, so the largest,
// 96x96, wins. On equal area the earlier size stays.
std::pair<int, int> PictureList::chooseSize(const BuiltPicture& p, int w, int h) {
    std::pair<int, int> best{p.natW, p.natH};
    auto area = [](std::pair<int, int> s) { return long(s.first) * s.second; };
    bool covers = best.first >= w && best.second >= h;
    for (auto s : p.extra) {
        bool c = s.first >= w && s.second >= h;
        if (c ? (!covers || area(s) < area(best)) : (!covers && area(s) > area(best))) {
            best = s;
            covers = c;
        }
    }
    return best;
}

std::string PictureList::rasterFile(const std::string& name, const BuiltPicture* p, std::pair<int, int> size) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".svg") != 0) return name;
    std::string base = name.substr(0, name.size() - 4);
    // Without an entry there is no size to compare, so the name falls back to the plain .bmp.
    if (!p || (size.first == p->natW && size.second == p->natH)) return base + ".bmp";
    return base + "@" + std::to_string(size.first) + "x" + std::to_string(size.second) + ".bmp";
}

} // namespace engine
