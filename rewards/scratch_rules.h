#pragma once
// The scratch card's rules: its five faces and what each pays, the draw of a face, and the one
// payment a card makes.
#include <array>
#include <string_view>

namespace scratch {

struct Face {
    int collect;               // chips paid by COLLECT; 0: no luck
    int doubled;               // chips paid by DOUBLE
    std::string_view caption;  // of the collect button
    std::string_view logLine;
    bool noLuck() const { return collect == 0; }
};

inline constexpr std::array<Face, 5> kFaces{{
    {500, 1000, "COLLECT", "500coin recived"},
    {0, 500, "TRY AGAIN", "No_luck recived"},
    {1500, 3000, "COLLECT", "1500 recived"},
    {0, 500, "TRY AGAIN", "Noluck recived"},
    {1000, 2000, "COLLECT", "1000 recived"},
}};
inline constexpr int kFaceCount = int(kFaces.size());

inline constexpr int kGameCost = 2;  // diamonds
inline constexpr double kRevealSeconds = 4;
inline constexpr double kCloseSeconds = 2;

inline constexpr std::string_view kHaveDiamonds = "Use Diamonds to Scratch Card And Win Up Millions Of Chips";
inline constexpr std::string_view kNoDiamonds = "You do not have diamonds to play.Watch Video To Continue Game";

// Uniform over the five faces, from the game's one random source.
int drawFace();

// The information line for a diamonds balance.
constexpr std::string_view infoLine(int diamonds) { return diamonds != 0 ? kHaveDiamonds : kNoDiamonds; }

// A card pays once: by COLLECT or by DOUBLE, whichever comes first.
class Payout {
public:
    enum class Kind { Collect, Double };
    // The chips this pay-out is worth (0 for a no-luck collect, or when the card has already
    // paid), and marks the card paid. A face index outside the five pays nothing.
    int take(int face, Kind kind);
    bool paid() const { return paid_; }

private:
    bool paid_ = false;
};

} // namespace scratch
