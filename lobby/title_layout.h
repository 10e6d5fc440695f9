#pragma once
// Where the lobby's pieces sit and how they look, on the 1280x720 canvas (origin at the
// centre, y up).
#include <array>

#include "platform/math.h"

namespace title_layout {

using engine::Color;
using engine::Vec2;

inline constexpr Color kGold = Color::rgba8(255, 214, 102);
inline constexpr Color kBodyText = Color::rgba8(240, 234, 252);
inline constexpr Color kMutedText = Color::rgba8(200, 188, 226);
inline constexpr Color kWarning = Color::rgba8(255, 120, 110);
inline constexpr Color kShadow = Color::rgba8(20, 0, 40, 170);
inline constexpr Color kPanelColour = Color::rgba8(26, 10, 48, 205);
inline constexpr Color kPillColour = Color::rgba8(18, 6, 36, 190);
inline constexpr Color kDim = Color::rgba8(8, 0, 20, 180);
inline constexpr Color kFieldColour = Color::rgba8(255, 255, 255, 235);
inline constexpr Color kFieldFocus = Color::rgba8(255, 246, 214, 255);
inline constexpr Color kFieldText = Color::rgba8(40, 20, 70);

// Top bar.
inline constexpr float kTopY = 302;
inline constexpr Vec2 kLogoPos{0, 296};
inline constexpr Vec2 kLogoSize{216, 108};
inline constexpr Vec2 kTitlePos{0, 234};
// The light behind the logo, and the sparkle's two routes round it (from the logo's centre).
inline constexpr Vec2 kLogoLightSize{300, 300};
inline constexpr Color kLogoLightColour = Color::rgba8(255, 230, 160, 90);
inline constexpr Vec2 kSparkleSize{28, 28};
inline constexpr std::array<std::array<Vec2, 4>, 2> kSparkleRoutes{{
    {{{-118, 8}, {-70, 60}, {70, 60}, {118, 8}}},
    {{{112, -30}, {46, 20}, {-40, -52}, {-104, -10}}},
}};
inline constexpr Vec2 kProfilePos{-470, kTopY};
inline constexpr Vec2 kProfileSize{320, 76};
inline constexpr float kAvatarSize = 84;
// The counters hold nine digits, grouped; help sits in the round-button column to make room.
inline constexpr Vec2 kChipsPos{232, kTopY};
inline constexpr Vec2 kDiamondsPos{456, kTopY};
inline constexpr Vec2 kCounterSize{216, 54};
inline constexpr Vec2 kSoundPos{608, kTopY};
inline constexpr Vec2 kHelpPos{kSoundPos.x, kTopY - 222};
// The reward-video button, when a video is loaded: under the profile, clear of the counters.
inline constexpr Vec2 kRewardsPos{-598, 226};
inline constexpr float kRoundButton = 64;

// The seven table tiles: four in the upper row, three centred under them.
inline constexpr Vec2 kTileSize{255, 170};
inline constexpr float kTileGap = 30;
inline constexpr float kRow1Y = 119;
inline constexpr float kRow2Y = -105;
inline constexpr Vec2 kStakePillSize{200, 34};
inline constexpr float kStakePillY = -110;  // under the picture, from the tile's centre

// Bottom bar.
inline constexpr float kBottomY = -298;
inline constexpr Vec2 kBottomButton{240, 64};

// Centre of tile `index` (table index 0 .. 6).
constexpr Vec2 tileCentre(int index) {
    const float step = kTileSize.x + kTileGap;
    if (index < 4) return {(float(index) - 1.5f) * step, kRow1Y};
    return {(float(index - 4) - 1.0f) * step, kRow2Y};
}

} // namespace title_layout
