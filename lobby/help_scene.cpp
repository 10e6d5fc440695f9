/*
 * Builds the how-to-play page and scrolls it by keys and buttons. buildHelpScene takes the
 * sections from helpText, gives each paragraph a label as tall as wrappedTextHeight estimates, and
 * stacks them from the top down while y adds up the page's height. The script gets its pointer to
 * the scroll view during the build; from then on the keys and the arrow buttons all go through its
 * scrollBy.
 */
#include "lobby/help_scene.h"

#include "state/stakes.h"
#include "lobby/title_layout.h"
#include "platform/engine.h"
#include "platform/text_util.h"
#include "presentation/scene_build.h"

using engine::Color;
using engine::Node;
using engine::Picture;
using engine::Vec2;

void HelpSceneScript::update() {
    // Leaving comes first and returns, so no scroll key is handled in the frame that asks for the
    // other scene.
    if (engine::Input::backDown()) {
        onBack();
        return;
    }
    if (engine::Input::keyDown("Down")) scrollBy(kKeyStep);
    if (engine::Input::keyDown("Up")) scrollBy(-kKeyStep);
    if (engine::Input::keyDown("PageDown") || engine::Input::keyDown("Space")) scrollBy(kPageStep);
    if (engine::Input::keyDown("PageUp")) scrollBy(-kPageStep);
    // A million units is far more than the page is high, so Home and End lean on the scroll view
    // to stop at the content's ends.
    if (engine::Input::keyDown("Home")) scrollBy(-1e6f);
    if (engine::Input::keyDown("End")) scrollBy(1e6f);
}

void HelpSceneScript::onBack() { engine::Engine::instance().loadScene("TitleScene"); }
void HelpSceneScript::onClose() { engine::Engine::instance().loadScene("TitleScene"); }

// A positive dy moves towards the end of the text. Until buildHelpScene has set mScroll, a call
// does nothing.
void HelpSceneScript::scrollBy(float dy) {
    if (mScroll) mScroll->scrollBy(dy);
}

std::vector<HelpSection> helpText() {
    std::string tables;
    for (int i = 0; i < kTableCount; ++i) {
        // The break goes before every row but the first, so no empty line trails the list;
        // wrappedTextHeight would count one and leave a gap.
        if (i) tables += "\n";
        tables += std::string(kTableNames[i]) + ":  stake " + engine::groupDigits(tableStake(i)) + " chips,  a win pays " +
                  engine::groupDigits(tablePrize(i)) + " chips";
    }
    // Only the table rows are computed. Other amounts, such as the 1,000 chips and 10 diamonds of
    // a new player, are plain text and have to be edited here when the rules change.
    return {
        {"The game",
         {"Mindi is a card game for four players in two teams. You sit at the bottom of the table and your "
          "partner sits opposite you, at the top. The players on your left and right play together against you.",
          "The tens are the mindis. Capture more mindis than the other team and you win the game."}},
        {"Playing a hand",
         {"Every player is dealt 13 cards. Before the first game a card is drawn for every seat to decide who "
          "leads; after that the first lead moves one seat on with every game.",
          "The leader may play any card. Everyone else must follow the suit that was led if they can; a player "
          "who has no card of that suit may play any card.",
          "Tap a card to play it. When it is your turn, the cards you may not play are dimmed."}},
        {"Who wins a trick",
         {"The highest trump wins the trick. If no trump was played, the highest card of the suit that was led "
          "wins. Aces are high, then king, queen, jack and ten down to two. A card of any other suit never wins.",
          "The winner takes the four cards, with any mindis among them, and leads the next trick."}},
        {"The trump (hukum): two table modes",
         {"You choose the mode when you sit down at a table. There is no trump when a game starts; the mode "
          "decides how it is found.",
          "CUT MODE: the first player who cannot follow suit makes the trump. The suit of the card they play "
          "becomes the hukum for the rest of the game, and that card is a trump already in its own trick. When "
          "you are the first who cannot follow, you choose the trump.",
          "HIDE MODE: the first player of the game hides one card face down before the first lead. If that is "
          "you, you pick it from your hand without seeing it. The first time anyone cannot follow suit, the "
          "hidden card is turned over: its suit becomes the trump and the card goes back to its owner. The "
          "player who could not follow must then play a trump if they have one."}},
        {"Scoring",
         {"A game ends after all 13 tricks, or at once when one team holds all four mindis.",
          "The team with more mindis wins. With the mindis level, the team that won more tricks (hands) wins, "
          "and when even the hands are level the game goes to your team."}},
        {"Tables, stakes and prizes",
         {"Pick a table in the lobby. Its stake is taken when you choose the mode, and every game you win there "
          "pays its prize. You need at least the stake to sit down.",
          tables,
          "The city tables are online tables: they need a working internet connection. If the connection drops, "
          "the table waits until it is back, or you can leave it."}},
        {"Chips and diamonds",
         {"A new player starts with 1,000 chips and 10 diamonds. If your chips are all gone when a new game "
          "starts at a table, you get 10,000 chips there to carry on playing. In the lobby a table opens only "
          "while your chips cover its stake; the free-chips button beside your chips gives 1,000 chips for "
          "watching a short video, and the spin wheel and the scratch card pay chips and diamonds too.",
          "Leave a table with the back key: you are asked before the game is given up. A game you leave is "
          "not counted, and the stake is not returned."}},
        {"Fair play",
         {"The computer players see only their own cards and the cards on the table. They never look at "
          "another hand, at the hidden card or at the cards still to be dealt: they play by what any player "
          "at the table could know."}},
        {"Keyboard and mouse",
         {"\u2190 \u2192 choose a card, Home and End jump to the ends, Enter or Space plays it. Tab moves "
          "between the buttons of a dialog and Enter presses the one chosen; Escape goes back.",
          "Hold L, or hold the mouse on the middle of the table, to see the last trick again. F11 switches "
          "full screen. The mouse wheel scrolls this page.",
          "The settings (the gear in the lobby) set the game speed, four-colour cards, the look at the last "
          "trick and these key hints."}},
        {"Tips",
         {"Keep a ten back until you know your side will win the trick, and give your partner a ten when their "
          "card is sure to win.",
          "Watch who stops following a suit: that player may hold the trump, or be about to choose it."}},
    };
}

// Counts the lines a greedy wrap would make and multiplies by a line height of 1.25 times the font
// size. An empty text still counts as one line, 28.75 high at size 23.
float wrappedTextHeight(const std::string& text, float fontSize, float width) {
    // DejaVu Sans averages a little over half its size per character; count generously.
    const float charWidth = fontSize * 0.52f;
    // At size 23 a character is taken as 11.96 wide, so a width of 900 gives 75.25, cut to 75.
    const int perLine = std::max(1, int(width / charWidth));
    int lines = 0;
    size_t start = 0;
    // With <= a text that ends in a line break gets one more pass with start at its end, which
    // counts the empty last line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Greedy word wrap of one paragraph line, in characters (UTF-8 continuation bytes skipped).
        int col = 0, used = 1;
        size_t i = start;
        while (i < end) {
            size_t sp = text.find(' ', i);
            if (sp == std::string::npos || sp > end) sp = end;
            int len = 0;
            for (size_t k = i; k < sp; ++k)
                if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) ++len;
            // The 1 is the space before the word. With 75 to a line and col at 70, a word of 4
            // ends at 75 and fits, while one of 5 would need 76 and wraps. A word that starts a
            // line never wraps, so it counts as one line whatever its length.
            if (col > 0 && col + 1 + len > perLine) {
                ++used;
                col = len;
            } else {
                col += (col > 0 ? 1 : 0) + len;
            }
            i = sp + 1;
        }
        lines += used;
        if (end == text.size()) break;
        start = end + 1;
    }
    return float(lines) * fontSize * 1.25f;
}

namespace {
using scene_build::place;
const scene_build::Labels<Vec2> label{};

// Returns the round button, not the icon in it, so a caller can turn the child named Icon and
// leave the button upright.
Node& iconButton(Node& parent, const std::string& name, const std::string& icon, Vec2 pos, float size,
                 std::function<void()> click) {
    Node& b = place(parent, name, pos, {size, size});
    b.add<engine::Image>(Picture::asset("ui/button_round.svg"));
    b.add<engine::Button>(std::move(click));
    Node& i = place(b, "Icon", {0, 0}, {size * 0.55f, size * 0.55f});
    i.add<engine::Image>(Picture::asset(icon));
    return b;
}
} // namespace

void buildHelpScene(Node& root) {
    namespace L = title_layout;
    Node& bg = place(root, "Background", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    bg.add<engine::Image>(Picture::asset("ui/help_bg.svg"));

    Node& ctrl = root.addChild("HelpScene");
    // The button lambdas below capture this reference. It names the component itself, not a local,
    // so it stays good after the function returns for as long as the component lives.
    auto& script = ctrl.add<HelpSceneScript>();

    label(root, "Title", "HOW TO PLAY", 44, {0, 312}, {700, 60}, L::kGold, true).outline = L::kShadow;

    Node& panel = place(root, "Panel", {0, -30}, {1040, 580});
    auto& pimg = panel.add<engine::Image>(Picture{}, L::kPanelColour);
    pimg.cornerRadius = 26;
    pimg.raycastTarget = true;

    // The estimate and the labels must use the same width, or the reserved heights no longer match
    // the wrapped text.
    const float width = 900;
    // Shifted 20 to the left, the view ends at x 450, clear of the arrow buttons, which begin at
    // 467.
    Node& view = place(panel, "Scroll", {-20, 0}, {width + 40, 540});
    auto& sv = view.add<engine::ScrollView>();
    Node& content = view.addChild("Content");
    script.mScroll = &sv;
    sv.content = &content;

    // Sections one under another, from the top down.
    float y = 0;
    int index = 0;
    const float headSize = 30, bodySize = 23;
    for (const auto& section : helpText()) {
        if (index) y += 18;
        // Labels are placed by their centre, hence half the height in each position. The first
        // heading is 45 high with its centre at -22.5, and y moves on to 51; a two-line paragraph
        // of 57.5 then sits at -79.75 and leaves y at 120.5.
        const float hh = headSize * 1.5f;
        label(content, "Heading" + std::to_string(index), engine::toUpperUnicode(section.heading), headSize,
              {0, -(y + hh / 2)}, {width, hh}, L::kGold, true, engine::Align::Left);
        y += hh + 6;
        int p = 0;
        for (const auto& para : section.paragraphs) {
            // h is both the label's height and the step to the next paragraph, so too low an
            // estimate would let the texts run into each other.
            const float h = wrappedTextHeight(para, bodySize, width);
            label(content, "Section" + std::to_string(index) + "_" + std::to_string(p++), para, bodySize,
                  {0, -(y + h / 2)}, {width, h}, L::kBodyText, false, engine::Align::Left)
                .wrap = true;
            y += h + 12;
        }
        ++index;
    }
    y += 20;
    // Content's own origin sits at its top edge, so children count down from 0.
    content.setPivot({0.5f, 1.0f});
    // y is the full height only once the loop is done, so the size is set here, before the scroll
    // view is first asked to move.
    content.setSize({width, y});
    sv.scrollBy(0);

    // One press moves 210, half a page step. The same picture serves both arrow buttons, turned a
    // quarter to either side.
    iconButton(panel, "ScrollUp", "ui/icon_back.svg", {495, 200}, 56, [&script] { script.scrollBy(-HelpSceneScript::kPageStep / 2); })
        .find("Icon")
        ->setLocalEulerAngles({0, 0, -90});
    iconButton(panel, "ScrollDown", "ui/icon_back.svg", {495, -200}, 56, [&script] { script.scrollBy(HelpSceneScript::kPageStep / 2); })
        .find("Icon")
        ->setLocalEulerAngles({0, 0, 90});

    iconButton(root, "BackButton", "ui/icon_back.svg", {-575, 310}, 72, [&script] { script.onBack(); });
    iconButton(root, "CloseButton", "ui/icon_close.svg", {575, 310}, 72, [&script] { script.onClose(); });
}
