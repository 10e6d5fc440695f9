#pragma once
// Every layout value of the High-Low scene in one place: clip lengths, timings of the views,
// positions, sizes, colours, pictures and sounds. Canvas units, 1280 x 720, origin at the centre.
#include <array>
#include <string_view>

#include "platform/math.h"

namespace highlow_layout {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// ---- Timings ----
inline constexpr double CLIP_SECONDS = 0.3;        // every screen's open and close clip
inline constexpr double SWEEP_SECONDS = 0.3;       // the dealt cards leave the table
inline constexpr double START_GAME_DELAY = 0.5;    // between the level intro and play
inline constexpr double FLIGHT_SECONDS = 0.3;      // a dealt card's flight (sine-out)
inline constexpr float TWIST_DEGREES = 12;         // largest twist either way
inline constexpr float MIN_TWIST_APART = 4;        // smallest twist between a card and the one below
inline constexpr float SCATTER = 24;               // landing scatter (sideways half of it)
inline constexpr double CARD_FADE_SECONDS = 0.25;  // a retired card fades out
inline constexpr int POOLED_VIEWS = 8;             // card views placed in the pool
inline constexpr float SHAKE_AMOUNT = 8;
inline constexpr double SHAKE_SECONDS = 0.35;
inline constexpr double POPUP_SECONDS = 0.8;       // the "+N" popup rises and fades
inline constexpr double COMBO_POPUP_SECONDS = 1.2;

// ---- Places ----
inline constexpr Vec2 SCREEN{1280, 720};
inline constexpr Vec2 CARD_SIZE{132, 185};
inline constexpr Vec3 CARD_RANK_POS{-38, 58, 0};
inline constexpr Vec2 CARD_RANK_SIZE{44, 50};
inline constexpr Vec3 CARD_SUIT_POS{6, -18, 0};
inline constexpr Vec2 CARD_SUIT_SIZE{76, 76};
inline constexpr Vec3 CARD_POPUP_POS{0, 120, 0};
inline constexpr Vec3 HAND_POS{-40, 10, 0};
inline constexpr Vec3 DECK_POS{-460, 10, 0};  // where a flight starts, in the hand's units
inline constexpr Vec2 DECK_SIZE{150, 205};
inline constexpr Vec3 HIGHER_POS{420, 95, 0};
inline constexpr Vec3 LOWER_POS{420, -75, 0};
inline constexpr Vec2 GUESS_SIZE{250, 120};
inline constexpr Vec3 CARDS_LEFT_POS{-500, -130, 0};
inline constexpr Vec3 SCORE_POS{-430, 300, 0};
inline constexpr Vec3 HIGHSCORE_POS{-160, 300, 0};
inline constexpr Vec3 WINNINGS_POS{150, 300, 0};
inline constexpr Vec3 DIAMONDS_POS{410, 312, 0};
inline constexpr Vec2 BALANCE_LABEL_SIZE{180, 40};
// The chips balance on the menu, left of the diamonds.
inline constexpr Vec3 MENU_CHIPS_POS{150, 312, 0};
inline constexpr Vec3 COMBO_POS{-40, -250, 0};
inline constexpr float LAMP_GAP = 44;
inline constexpr Vec2 LAMP_SIZE{34, 34};
inline constexpr Vec3 LIVES_POS{-40, 215, 0};
inline constexpr Vec2 HEART_SIZE{38, 34};
inline constexpr Vec3 COMBO_POPUP_POS{-40, -150, 0};
inline constexpr Vec2 COMBO_POPUP_SIZE{300, 110};
inline constexpr Vec3 PAUSE_POS{-590, 300, 0};
inline constexpr Vec2 ROUND_SIZE{72, 72};
inline constexpr Vec2 ICON_SIZE{40, 40};
inline constexpr float POPUP_RISE = 70;
// The game-over panel stands right of the hand, clear of the losing card.
inline constexpr Vec3 GAME_OVER_POS{360, 0, 0};
inline constexpr Vec2 GAME_OVER_SIZE{520, 470};

// ---- Colours ----
inline constexpr Color GOLD = Color::rgba8(255, 214, 102);
inline constexpr Color TEXT = Color::rgba8(246, 238, 255);
inline constexpr Color SHADOW = Color::rgba8(0, 0, 0, 150);
inline constexpr Color POPUP_1 = Color::rgba8(255, 255, 255);
inline constexpr Color POPUP_2 = Color::rgba8(120, 230, 120);
inline constexpr Color POPUP_3 = Color::rgba8(255, 200, 60);
inline constexpr Color DIM = Color::rgba8(6, 8, 20, 170);
inline constexpr Color LOADING_BG = Color::rgba8(8, 4, 14);

// ---- Pictures ----
inline constexpr std::string_view BACKGROUND = "highlow/background.svg";
inline constexpr std::string_view LOGO = "highlow/logo.svg";
inline constexpr std::string_view DECK = "highlow/deck.svg";
inline constexpr std::string_view LAMP_ON = "highlow/lamp_on.svg";
inline constexpr std::string_view LAMP_OFF = "highlow/lamp_off.svg";
inline constexpr std::string_view HEART = "highlow/heart.svg";
inline constexpr std::string_view POPUP_LIFE = "highlow/popup_life.svg";
inline constexpr std::string_view POPUP_DOUBLE = "highlow/popup_double.svg";
inline constexpr std::string_view SLOT_FRONT = "highlow/slot_front.svg";
inline constexpr std::string_view SLOT_BACK = "highlow/slot_back.svg";
inline constexpr std::string_view ICON_VIBRATE = "highlow/icon_vibrate.svg";
inline constexpr std::string_view ICON_PAUSE = "highlow/icon_pause.svg";
inline constexpr std::string_view ICON_SLASH = "highlow/icon_slash.svg";
inline constexpr std::string_view GS_ON = "highlow/games_on.svg";
inline constexpr std::string_view GS_OFF = "highlow/games_off.svg";
inline constexpr std::string_view LB_ON = "highlow/leaderboard_on.svg";
inline constexpr std::string_view LB_OFF = "highlow/leaderboard_off.svg";
inline constexpr std::string_view ACH_ON = "highlow/achievements_on.svg";
inline constexpr std::string_view ACH_OFF = "highlow/achievements_off.svg";
inline constexpr std::string_view BUTTON_UP = "highlow/button_higher.svg";
inline constexpr std::string_view BUTTON_DOWN = "highlow/button_lower.svg";
inline constexpr std::string_view PANEL = "ui/dialog.svg";
inline constexpr std::string_view ROUND = "ui/button_round.svg";
inline constexpr std::string_view DIAMOND = "ui/icon_diamond.svg";
inline constexpr std::string_view COIN = "ui/icon_coin.svg";
inline constexpr std::string_view TROPHY = "ui/icon_trophy.svg";
inline constexpr std::string_view STAR = "ui/icon_star.svg";
inline constexpr std::string_view HOME = "ui/icon_back.svg";
inline constexpr std::string_view SOUND_ON = "ui/icon_sound_on.svg";
inline constexpr std::string_view SOUND_OFF = "ui/icon_sound_off.svg";
inline constexpr std::string_view GREEN = "ui/button_green.svg";
inline constexpr std::string_view GOLD_BUTTON = "ui/button_gold.svg";
inline constexpr std::string_view BLUE = "ui/button_blue.svg";
inline constexpr std::string_view RED = "ui/button_red.svg";
// The card pictures, found by name: body, suits, ranks "2" .. "14".
inline constexpr std::string_view CARD_FOLDER = "highlow/cards/";

// ---- Sounds ----
inline constexpr std::string_view DEAL_CARD = "sounds/hl_deal_card.wav";
inline constexpr std::string_view MENU_BUTTON = "sounds/hl_menu_button.wav";
inline constexpr std::string_view MENU_SWITCH = "sounds/hl_menu_switch.wav";
inline constexpr std::string_view LEVEL_UP = "sounds/hl_level_up.wav";
inline constexpr std::string_view GAME_OVER = "sounds/hl_game_over.wav";
inline constexpr std::string_view ACHIEVEMENT = "sounds/hl_achievement.wav";
inline constexpr std::string_view POINT_EARNED = "sounds/hl_point_earned.wav";

} // namespace highlow_layout
