#pragma once
// The list of raster pictures the build made of the SVG art (assets/pictures.txt), and the
// choice of the built size that serves a picture drawn at a given size.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

struct BuiltPicture {
    int natW = 0, natH = 0;                    // the SVG's own size: always built
    std::vector<std::pair<int, int>> extra;    // further sizes built for it
};

class PictureList {
public:
    // Lines "name natW natH [WxH ...]"; '#' starts a comment line. Bad lines are skipped.
    static PictureList parse(std::string_view text);
    const BuiltPicture* find(const std::string& name) const;
    size_t size() const { return pictures_.size(); }
    const std::unordered_map<std::string, BuiltPicture>& all() const { return pictures_; }

    // The built size for a picture drawn at w x h pixels: the smallest that covers it, else
    // the largest (the renderer scales from there).
    static std::pair<int, int> chooseSize(const BuiltPicture& p, int w, int h);
    // The raster file of "dir/name.svg" at a built size: "dir/name.bmp" at its own size,
    // "dir/name@WxH.bmp" otherwise. Other names are files already and stay as they are.
    static std::string rasterFile(const std::string& name, const BuiltPicture* p, std::pair<int, int> size);

private:
    std::unordered_map<std::string, BuiltPicture> pictures_;
};

} // namespace engine
