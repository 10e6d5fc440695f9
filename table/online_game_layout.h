#pragma once
// Every layout value of the Mindi table scene in one place: positions, sizes, angles, colours,
// pictures and clips. Canvas units, 1280 x 720, origin at the centre, y up.
#include <array>
#include <string_view>

#include "platform/math.h"

namespace table_layout {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// ---- Cards ----
inline constexpr Vec2 CARD_SIZE{110, 154};
inline constexpr int CARD_THEME = 0;
// One real pack: four mindis, 52 cards, exactly what four hands of 13 need.
inline constexpr int NUM_OF_DECK = 1;

// Parts of the card face, in the face's own units (card centre at 0, 0).
inline constexpr Vec3 CORNER_RANK_POS{-36, 55, 0};
inline constexpr Vec2 CORNER_RANK_SIZE{70, 62};
// The rank text is set at 50 / 55 points and drawn at this scale so it fits the corner.
inline constexpr float CORNER_RANK_SCALE = 0.56f;
// Four-colour cards carry a larger index: at half the window a played card's rank is then at
// least 9 pixels tall. "10" is set narrower so that it stays clear of the card's edge.
inline constexpr Vec3 FOUR_CORNER_RANK_POS{-33, 55, 0};
inline constexpr float FOUR_CORNER_RANK_SCALE = 0.7f;
inline constexpr float FOUR_CORNER_TEN_WIDTH = 0.82f;  // of the height's scale
inline constexpr Vec3 CORNER_SUIT_POS{-37, 24, 0};   // "letter_bottom_left": small suit under the rank
inline constexpr Vec2 CORNER_SUIT_SIZE{22, 22};
inline constexpr Vec3 TOP_RIGHT_SUIT_POS{33, 55, 0}; // "letter_top_right"
inline constexpr Vec2 TOP_RIGHT_SUIT_SIZE{28, 28};
inline constexpr Vec3 CENTRE_SUIT_POS{12, -22, 0};   // "char_normal"
inline constexpr Vec2 CENTRE_SUIT_SIZE{62, 62};
inline constexpr Vec3 COURT_POS{13, -21, 0};         // "face_card"
inline constexpr Vec2 COURT_SIZE{70, 96};
inline constexpr Vec3 JOKER_POS{0, -10, 0};
inline constexpr Vec2 JOKER_SIZE{80, 110};
inline constexpr Vec2 JOKER_ICON_SIZE{26, 26};
inline constexpr Vec3 JOKER_ICON_TOP_POS{-36, 55, 0};
inline constexpr Vec3 JOKER_ICON_POS{36, -55, 0};

// ---- Table ----
inline constexpr Vec2 SCREEN{1280, 720};

// Seats: profile panels, which are also where the computer seats' cards go.
inline constexpr Vec2 SEAT_PANEL_SIZE{140, 170};
inline constexpr Vec2 GLOW_SIZE{205, 225};
inline constexpr Vec2 AVATAR_SIZE{96, 96};
inline constexpr Vec3 AVATAR_POS{0, 18, 0};
inline constexpr Vec3 NAME_POS{0, -59, 0};
inline constexpr Vec2 NAME_SIZE{112, 30};  // clear of the badge's end ornaments
inline constexpr float NAME_FONT = 20;
inline constexpr float NAME_MIN_FONT = 14;  // a long name shrinks this far, then is cut
inline constexpr Vec3 YOUR_BASE_POS{-560, -250, 0};
inline constexpr Vec3 LEFT_SEAT_POS{-545, 80, 0};
inline constexpr Vec3 TOP_SEAT_POS{0, 255, 0};
inline constexpr Vec3 RIGHT_SEAT_POS{545, 80, 0};
// The computer seats' own point (their cards' target) lies this far below the middle of their
// art: a draw card, shown 100 under the point, then clears the name badge.
inline constexpr float SEAT_POINT_DROP = 62;

// The human's hand: the anchor sits at local y 0 of its area, so the hand formula's
// "anchor y + 75" puts the cards 75 units above the area. A full hand spans x 60 .. 900.
inline constexpr Vec3 HAND_AREA_POS{-480, -340, 0};
inline constexpr Vec3 PLAYER_TARGET_POS{0, 0, 0};
inline constexpr Vec3 YOUR_PICK_POS{0, -105, 0};

// Where new cards appear, and the picture of the pile.
inline constexpr Vec3 DECK_POS{0, 20, 0};
inline constexpr Vec2 DECK_IMAGE_SIZE{124, 168};

// Table spots of the played cards, and each seat's angle there.
inline constexpr Vec3 YOUR_DISCARD_POS{0, -60, 0};
inline constexpr Vec3 LEFT_DISCARD_POS{-150, 20, 0};
inline constexpr Vec3 TOP_DISCARD_POS{0, 100, 0};
inline constexpr Vec3 RIGHT_DISCARD_POS{150, 20, 0};
inline constexpr Vec3 YOUR_ANGLE{0, 0, 0};  // upright: the player reads their own card
inline constexpr Vec3 LEFT_ANGLE{0, 0, 90};
inline constexpr Vec3 RIGHT_ANGLE{0, 0, -90};
inline constexpr Vec3 TOP_ANGLE{0, 0, 0};

// Hidden cards (hide mode), in seat order, and the human's own spot for it.
inline constexpr std::array<Vec3, 4> HIDDEN_CARD_POS{{{-455, -150, 0}, {-440, 170, 0}, {115, 268, 0}, {440, 170, 0}}};
inline constexpr Vec3 YOUR_CHOSEN_CARD_POS{-455, -150, 0};

// Trump indicator: appears in the middle, rests in the top-right corner.
inline constexpr Vec3 TRUMP_ORIGIN_POS{0, 20, 0};
// Right of the mode label, under the "+500" button and above the right seat: apart from both.
inline constexpr Vec3 TRUMP_DEST_POS{575, 236, 0};
inline constexpr Vec2 TRUMP_BADGE_SIZE{92, 92};
inline constexpr Vec2 TRUMP_SUIT_SIZE{50, 50};
inline constexpr Vec3 TRUMP_SUIT_POS{0, 2, 0};
inline constexpr Vec3 TRUMP_CAPTION_POS{-100, 0, 0};  // left of the badge
inline constexpr Vec2 TRUMP_CAPTION_SIZE{100, 24};
inline constexpr float TRUMP_CAPTION_FONT = 16;

// Score panels (top left): hands of each team, mindis of each team.
inline constexpr Vec2 HANDS_PANEL_SIZE{200, 56};
inline constexpr Vec3 OUR_HANDS_POS{-525, 318, 0};
inline constexpr Vec3 THEIR_HANDS_POS{-525, 256, 0};
inline constexpr Vec2 MINDI_PANEL_SIZE{110, 56};
inline constexpr Vec3 OUR_MINDI_POS{-360, 318, 0};
inline constexpr Vec3 THEIR_MINDI_POS{-360, 256, 0};
inline constexpr float SCORE_FONT = 22;
inline constexpr float TEAM_FONT = 13;
inline constexpr float MINDI_VALUE_FONT = 26;
// Inside the panels: team caption, "Hands: n", the "MINDI" caption and its count.
inline constexpr Vec3 TEAM_CAPTION_POS{-62, 0, 0};
inline constexpr Vec2 TEAM_CAPTION_SIZE{60, 40};
inline constexpr Vec3 HANDS_LABEL_POS{28, 0, 0};
inline constexpr Vec2 HANDS_LABEL_SIZE{130, 40};
inline constexpr Vec3 MINDI_CAPTION_POS{-20, 0, 0};
inline constexpr Vec2 MINDI_CAPTION_SIZE{60, 30};
inline constexpr Vec3 MINDI_VALUE_POS{30, 0, 0};
inline constexpr Vec2 MINDI_VALUE_SIZE{40, 40};

// Chips counter and mode label (top right).
inline constexpr Vec3 COIN_ICON_POS{325, 322, 0};
inline constexpr Vec2 COIN_ICON_SIZE{34, 34};
inline constexpr float COIN_FONT = 26;
inline constexpr float MODE_FONT = 20;
// Nine grouped digits between the coin and the "+500" button.
inline constexpr Vec3 COIN_TEXT_POS{420, 322, 0};
inline constexpr Vec2 COIN_TEXT_SIZE{150, 36};
inline constexpr Vec3 COIN500_POS{560, 322, 0};
inline constexpr Vec2 COIN500_SIZE{110, 46};
inline constexpr Vec3 MODE_TEXT_POS{380, 282, 0};
inline constexpr Vec2 MODE_TEXT_SIZE{180, 30};

// Chips on the table: the bet pile and the four chips that slide onto it.
inline constexpr Vec3 BET_POS{255, -110, 0};
inline constexpr Vec2 BET_SIZE{120, 90};
inline constexpr Vec2 CHIP_SIZE{48, 48};
inline constexpr std::array<Vec3, 4> CHIP_START_POS{{{-470, -160, 0}, {-455, -40, 0}, {-110, 255, 0}, {455, -40, 0}}};

// Mindi celebrations: a burst over each team's mindi panel, a word in the middle of the table.
inline constexpr Vec2 MINDI_BURST_SIZE{170, 170};
inline constexpr Vec3 MINDI_TEXT_POS{0, 20, 0};
inline constexpr Vec2 MINDI_TEXT_SIZE{420, 70};
inline constexpr float MINDI_TEXT_FONT = 46;
inline constexpr float MINDI_COT_FONT = 54;
inline constexpr int CELEBRATION_FRAMES = 66;  // at 60 frames a second
// The reward-video coins.
inline constexpr Vec2 REWARD_COINS_SIZE{220, 160};

// Notices (their panels slide between local (0, 0) and the parked (0, 900)). The hide prompt
// sits high enough to leave the hand free for the tap it asks for.
inline constexpr Vec3 INFO_DIALOG_POS{0, 20, 0};
inline constexpr Vec3 MESSAGE_BOX_POS{0, 15, 0};
inline constexpr float MESSAGE_BOX_SCALE = 0.82f;
// The turn timer: a ring round the human's avatar; its notice sits above the hand.
inline constexpr Vec2 TURN_TIMER_SIZE{118, 118};
inline constexpr Vec3 TIMEOUT_POS{0, -150, 0};
// The loading panel.
inline constexpr Vec2 LOADING_LABEL_SIZE{400, 50};
inline constexpr float LOADING_FONT = 30;
// The win burst turns behind the win dialog, wider than the panel so its rays show round it.
inline constexpr Vec3 WIN_BURST_POS{0, 10, 0};
inline constexpr Vec2 WIN_BURST_SIZE{980, 980};

// The dealer's plaque, right of the top seat: a caption and a name drawn from DEALER_NAMES.
inline constexpr Vec3 DEALER_CAPTION_POS{190, 333, 0};
inline constexpr Vec3 DEALER_NAME_POS{190, 311, 0};
inline constexpr Vec2 DEALER_LABEL_SIZE{200, 24};
inline constexpr float DEALER_CAPTION_FONT = 13;
inline constexpr float DEALER_NAME_FONT = 19;

// Team labels, each beside its team's score panels.
inline constexpr Vec3 OUR_TEAM_POS{-192, 318, 0};
inline constexpr Vec3 THEIR_TEAM_POS{-192, 256, 0};
inline constexpr Vec2 TEAM_LABEL_SIZE{215, 30};
inline constexpr float TEAM_LABEL_FONT = 17;
inline constexpr float TEAM_LABEL_MIN_FONT = 12;

// Round buttons in the bottom-right corner, right of the hand: sound toggle and leave.
inline constexpr Vec3 SOUND_BUTTON_POS{528, -315, 0};
inline constexpr Vec3 LEAVE_BUTTON_POS{604, -315, 0};
inline constexpr Vec2 ROUND_BUTTON_SIZE{62, 62};
inline constexpr Vec2 ROUND_ICON_SIZE{36, 36};

// The connection-lost panel.
inline constexpr Vec2 NETWORK_PANEL_SIZE{660, 400};

// ---- Colours ----
inline constexpr Color NAME_COLOR = Color::rgba8(255, 246, 220);
inline constexpr Color GOLD = Color::rgba8(242, 200, 92);
inline constexpr Color OUR_COLOR = Color::rgba8(140, 222, 255);
inline constexpr Color THEIR_COLOR = Color::rgba8(255, 150, 140);
inline constexpr Color GLOW_COLOR = Color::rgba8(255, 214, 102);
inline constexpr Color TINT_COLOR = Color::rgba8(255, 255, 255, 255);
inline constexpr Color TEXT_SHADOW = Color::rgba8(0, 0, 0, 150);
inline constexpr Color WORD_SHADOW = Color::rgba8(60, 20, 0, 200);
inline constexpr Color LOADING_BG = Color::rgba8(8, 4, 14);

// ---- Pictures ----
inline constexpr std::string_view FELT = "table/felt.svg";  // as laid out: no table chosen
// Each table's own cloth, by table index 0 .. 6.
inline constexpr std::array<std::string_view, 7> TABLE_FELTS{
    "table/felt_general.svg", "table/felt_delhi.svg",  "table/felt_dubai.svg",  "table/felt_london.svg",
    "table/felt_thailand.svg", "table/felt_sydney.svg", "table/felt_newyork.svg"};
inline constexpr std::string_view SEAT_PANEL = "table/seat_panel.svg";
inline constexpr std::string_view GLOW = "table/glow.svg";
inline constexpr std::string_view TRUMP_BADGE = "table/trump_badge.svg";
inline constexpr std::string_view SCORE_PANEL = "table/score_panel.svg";
inline constexpr std::string_view MINDI_PANEL = "table/mindi_panel.svg";
inline constexpr std::string_view DECK_PILE = "table/deck_pile.svg";
inline constexpr std::string_view CHIP_PILE = "table/chip_pile.svg";
inline constexpr std::array<std::string_view, 4> CHIPS{"table/chip_100.svg", "table/chip_500.svg",
                                                       "table/chip_2k.svg", "table/chip_25.svg"};
inline constexpr std::string_view DIALOG = "ui/dialog.svg";
inline constexpr std::string_view BURST = "ui/win_burst.svg";
inline constexpr std::string_view COINS_PILE = "ui/coins_pile.svg";
inline constexpr std::string_view COIN_ICON = "ui/icon_coin.svg";
inline constexpr std::string_view ROUND_BUTTON = "ui/button_round.svg";
inline constexpr std::string_view SOUND_ON_ICON = "ui/icon_sound_on.svg";
inline constexpr std::string_view SOUND_OFF_ICON = "ui/icon_sound_off.svg";
inline constexpr std::string_view LEAVE_ICON = "ui/icon_back.svg";
inline constexpr std::string_view CARD_FACE = "cards/face.svg";
inline constexpr std::string_view CARD_BACK = "cards/back.svg";
inline constexpr std::string_view CARD_TINT = "cards/tint.svg";
// ---- Sound ----
// In the order of the table's sound indices CARD_DEAL .. COIN_JIGGLE.
inline constexpr std::array<std::string_view, 8> EFFECT_CLIPS{
    "sounds/card_deal.wav", "sounds/card_draw.wav", "sounds/card_drop.wav", "sounds/trump_set.wav",
    "sounds/mindi.wav",     "sounds/win.wav",       "sounds/loss.wav",      "sounds/coin_jiggle.wav"};
inline constexpr std::string_view TABLE_MUSIC = "sounds/table_music.wav";
inline constexpr float MUSIC_VOLUME = 0.45f;

// ---- Keyboard play and the last trick (our own) ----
inline constexpr std::string_view KEY_FRAME = "ui/key_frame.svg";
inline constexpr Vec3 KEY_HINT_POS{-120, -142, 0};  // clear of the chips and the played cards
inline constexpr Vec2 KEY_HINT_SIZE{600, 30};
inline constexpr float KEY_HINT_FONT = 19;
// The pile, where holding shows the last trick (clear of the hand below it).
inline constexpr Vec3 LAST_TRICK_AREA_POS{0, 25, 0};
inline constexpr Vec2 LAST_TRICK_AREA_SIZE{440, 320};
inline constexpr Color LAST_TRICK_DIM = Color::rgba8(0, 0, 0, 90);
// Under the last trick's cards, over the trick in play: one trick at a time is read.
inline constexpr Vec3 LAST_TRICK_BACKDROP_POS{0, 20, 0};
inline constexpr Vec2 LAST_TRICK_BACKDROP_SIZE{470, 320};
inline constexpr Color LAST_TRICK_BACKDROP = Color::rgba8(12, 62, 38, 255);
inline constexpr Color LAST_TRICK_BACKDROP_EDGE = Color::rgba8(214, 170, 74, 255);
inline constexpr Vec3 LAST_TRICK_CAPTION_POS{0, 20, 0};  // between the four cards
inline constexpr Vec2 LAST_TRICK_CAPTION_SIZE{200, 40};
inline constexpr float LAST_TRICK_CAPTION_FONT = 22;
inline constexpr float LAST_TRICK_CARD_SCALE = 0.8f;  // as the played cards lie

} // namespace table_layout
