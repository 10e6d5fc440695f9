// The raster pictures the build makes of the SVG art: every picture a scene names is built at
// the sizes the scene draws it, and the game runs on the raster files alone.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/app.h"
#include "platform/picture_list.h"
#include "tests/support/headless.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width and height from a BMP's header (rows stored top-down have a negative height).
std::pair<int, int> bmpSize(const fs::path& p) {
    std::string head = readFile(p).substr(0, 26);
    if (head.size() < 26 || head.compare(0, 2, "BM") != 0) return {0, 0};
    auto le = [&](int at) {
        return int(uint32_t((unsigned char)head[at]) | uint32_t((unsigned char)head[at + 1]) << 8 |
                   uint32_t((unsigned char)head[at + 2]) << 16 | uint32_t((unsigned char)head[at + 3]) << 24);
    };
    return {le(18), std::abs(le(22))};
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& p) {
    std::string head = readFile(p).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](int at) {
        return int((unsigned char)head[at]) << 24 | int((unsigned char)head[at + 1]) << 16 |
               int((unsigned char)head[at + 2]) << 8 | int((unsigned char)head[at + 3]);
    };
    return {be(16), be(20)};
}

// Every picture under a node, shown or hidden, with the largest size it is laid out at.
void collect(const Node& n, std::map<std::string, std::pair<int, int>>& out) {
    if (auto* img = n.get<Image>(); img && !img->picture().path.empty()) {
        Affine m = n.worldMatrix();
        float sx = std::sqrt(m.a * m.a + m.b * m.b);
        float sy = sx > 0 ? std::fabs(m.det() / sx) : 0;
        int w = int(std::ceil(n.size().x * sx)), h = int(std::ceil(n.size().y * sy));
        auto& s = out[img->picture().path];
        s = {std::max(s.first, w), std::max(s.second, h)};
    }
    for (size_t i = 0; i < n.childCount(); ++i) collect(*n.child(i), out);
}

} // namespace

TEST(PictureList, ReadsTheBuildsLinesAndChoosesTheSmallestSizeThatCovers) {
    PictureList list = PictureList::parse("# comment\n"
                                          "ui/icon.svg 64 64 28x28 44x44\n"
                                          "table/felt.svg 1280 720 1920x1080\n"
                                          "bad.svg 64\n"
                                          "worse.svg 10 10 12y12\n");
    ASSERT_EQ(list.size(), 2u);
    const BuiltPicture* icon = list.find("ui/icon.svg");
    ASSERT_NE(icon, nullptr);
    struct Case {
        const BuiltPicture* pic;
        int w, h;
        std::string file;
    };
    const BuiltPicture* felt = list.find("table/felt.svg");
    const Case cases[] = {
        {icon, 20, 20, "ui/icon@28x28.bmp"},   {icon, 28, 28, "ui/icon@28x28.bmp"},
        {icon, 30, 30, "ui/icon@44x44.bmp"},   {icon, 60, 40, "ui/icon.bmp"},
        {icon, 200, 200, "ui/icon.bmp"},       {felt, 1280, 720, "table/felt.bmp"},
        {felt, 1600, 900, "table/felt@1920x1080.bmp"}, {felt, 3840, 2160, "table/felt@1920x1080.bmp"},
        {felt, 640, 360, "table/felt.bmp"},
    };
    for (const auto& c : cases) {
        const std::string name = c.pic == icon ? "ui/icon.svg" : "table/felt.svg";
        EXPECT_EQ(PictureList::rasterFile(name, c.pic, PictureList::chooseSize(*c.pic, c.w, c.h)), c.file)
            << name << " at " << c.w << "x" << c.h;
    }
    EXPECT_EQ(PictureList::rasterFile("sounds/x.wav", nullptr, {0, 0}), "sounds/x.wav");
    EXPECT_EQ(PictureList::rasterFile("cards/new.svg", nullptr, {0, 0}), "cards/new.bmp");
}

class BuiltPictures : public HeadlessTest {};

// Every scene, as built and a few seconds on: each picture it names has raster files of every
// size the build lists, and one of them covers the size the scene lays it out at.
TEST_F(BuiltPictures, EveryPictureASceneNamesIsBuiltAtTheSizeItIsDrawn) {
    const fs::path dir = MINDI_ASSETS_DIR;
    const PictureList list = PictureList::parse(readFile(dir / "pictures.txt"));
    ASSERT_GT(list.size(), 0u) << "no picture list in " << dir;
    registerScenes();
    const auto scenes = eng().sceneNames();
    ASSERT_FALSE(scenes.empty());
    std::set<std::string> checked;
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene);
        eng().reset();
        registerScenes();
        std::map<std::string, std::pair<int, int>> drawn;
        load(scene);
        ASSERT_NE(eng().sceneRoot(), nullptr);
        collect(*eng().sceneRoot(), drawn);
        advance(5);
        if (eng().sceneRoot()) collect(*eng().sceneRoot(), drawn);
        collect(eng().persistentRoot(), drawn);
        for (const auto& [path, size] : drawn) {
            SCOPED_TRACE(path);
            ASSERT_TRUE(path.size() > 4 && path.substr(path.size() - 4) == ".svg") << "pictures are named by their SVG";
            EXPECT_TRUE(fs::exists(fs::path(MINDI_SOURCE_DIR) / "assets" / path)) << "no SVG source";
            const BuiltPicture* built = list.find(path);
            ASSERT_NE(built, nullptr) << "not in the build's picture list";
            std::vector<std::pair<int, int>> sizes{{built->natW, built->natH}};
            sizes.insert(sizes.end(), built->extra.begin(), built->extra.end());
            for (auto s : sizes) {
                const fs::path file = dir / PictureList::rasterFile(path, built, s);
                EXPECT_EQ(bmpSize(file), s) << file;
            }
            // Two pixels of slack: layouts round, the renderer scales that little invisibly.
            auto use = PictureList::chooseSize(*built, size.first, size.second);
            EXPECT_TRUE(use.first + 2 >= size.first && use.second + 2 >= size.second)
                << "laid out at " << size.first << "x" << size.second << ", largest built "
                << use.first << "x" << use.second << ": add a size to assets/picture_sizes.txt";
            checked.insert(path);
        }
    }
    EXPECT_GT(checked.size(), 20u);
}

// The build's asset folder holds no SVG, and the game still starts, reaches the table and
// draws with every picture found.
TEST(RasterAssets, TheGameRunsOnTheRasterFilesAlone) {
    const fs::path assets = MINDI_ASSETS_DIR;
    for (const auto& e : fs::recursive_directory_iterator(assets))
        EXPECT_NE(e.path().extension(), ".svg") << e.path();
    fs::path dir = fs::temp_directory_path() / ("mindi_raster_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("MINDI_ASSETS", assets.c_str(), 1);
    for (const char* scene : {"TitleScene", "OnlineGame"}) {
        SCOPED_TRACE(scene);
        const fs::path log = dir / (std::string(scene) + ".log");
        int rc = runApp({"--headless", "--quiet", "--seed", "3", "--data-dir", (dir / "data").string(), "--scene",
                         scene, "--log", log.string(), "--screenshot", (dir / "shot.png").string(), "--after", "6"});
        Engine::instance().reset();
        EXPECT_EQ(rc, 0);
        const std::string text = readFile(log);
        EXPECT_EQ(text.find("Picture missing"), std::string::npos) << text;
        EXPECT_EQ(text.find("No picture list"), std::string::npos) << text;
        EXPECT_GT(pngSize(dir / "shot.png").first, 0);
    }
    Log::setQuiet(false);
    fs::remove_all(dir);
}
