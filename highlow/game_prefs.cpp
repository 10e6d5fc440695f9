/*
 * Keeps the player's settings and best score in memory and mirrors them to the wallet's stored
 * keys. LoadFromPP fills the fields, the setters write their own key at once, and SaveAllToPP
 * writes the whole group again. Flags are stored as the words "True" and "False".
 */
#include "highlow/game_prefs.h"

#include "platform/time.h"
#include "state/wallet.h"

namespace {
const char* text(bool v) { return v ? "True" : "False"; }
// The raw stored text: "" when absent (the catalogue's fallback would hide a first launch).
std::string stored(const wallet::KeyInfo& key) { return wallet::has(key) ? wallet::readText(key) : std::string(); }
} // namespace

void GamePrefs::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
    engine::Time::setTargetFrameRate(kFrameRate);
}

void GamePrefs::onDestroy() {
    if (instance == this) instance = nullptr;
}

// The field takes any value, but the stored score is only ever raised: with 40 stored, setting 30
// changes memory alone.
void GamePrefs::HighScore(int v) {
    _highScore = v;
    if (wallet::readInt(wallet::keys::highscore) < _highScore) wallet::write(wallet::keys::highscore, _highScore);
}

void GamePrefs::GPGS(bool v) { _gpgs = v; wallet::write(wallet::keys::GPGS, std::string(text(v))); }
void GamePrefs::GC(bool v) { _gc = v; wallet::write(wallet::keys::GC, std::string(text(v))); }
void GamePrefs::Muted(bool v) { _isMuted = v; wallet::write(wallet::keys::isMuted, std::string(text(v))); }
void GamePrefs::Vibration(bool v) { _vibration = v; wallet::write(wallet::keys::vibration, std::string(text(v))); }

void GamePrefs::LoadFromPP() {
    _highScore = wallet::readInt(wallet::keys::highscore);
    const std::string gpgs = stored(wallet::keys::GPGS);
    const std::string gc = stored(wallet::keys::GC);
    // Said before the flag is written back over it.
    for (const auto& [key, was] : {std::pair{&wallet::keys::GPGS, gpgs}, std::pair{&wallet::keys::GC, gc}})
        if (!was.empty() && was != "True" && was != "False")
            wallet::reportUnusable(*key, "neither \"True\" nor \"False\"; read as \"False\"");
    // An exact "True" is taken without a write. An absent key counts as a first launch, so the
    // flag becomes true and "True" is stored. "False" stays false, and any other text is reported
    // above and then overwritten with "False".
    if (gpgs == "True") _gpgs = true;
    else GPGS(gpgs.empty());
    if (gc == "True") _gc = true;
    else GC(gc.empty());
    _isMuted = wallet::isTrueText(stored(wallet::keys::isMuted));
    // Vibration is on when nothing has been stored yet.
    _vibration = !wallet::has(wallet::keys::vibration) || wallet::isNotFalseText(stored(wallet::keys::vibration));
}

void GamePrefs::SaveAllToPP() {
    if (wallet::readInt(wallet::keys::highscore) < _highScore) wallet::write(wallet::keys::highscore, _highScore);
    wallet::write(wallet::keys::isMuted, std::string(text(_isMuted)));
    wallet::write(wallet::keys::vibration, std::string(text(_vibration)));
    wallet::write(wallet::keys::GPGS, std::string(text(_gpgs)));
    wallet::write(wallet::keys::GC, std::string(text(_gc)));
}

// Equalling the best is no record: 40 against 40 returns false and writes nothing. A higher score
// is stored before true is returned, so the caller can show HighScore() straight away.
bool GamePrefs::CheckForHighscore() {
    if (_score <= _highScore) return false;
    HighScore(_score);
    return true;
}
