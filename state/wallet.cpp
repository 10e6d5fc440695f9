#include "state/wallet.h"

#include "platform/log.h"
#include "platform/store.h"

namespace wallet {

namespace {
engine::Store& store() { return engine::Store::instance(); }
std::string name(const KeyInfo& key) { return std::string(key.key); }
} // namespace

int readInt(const KeyInfo& key) { return store().getInt(name(key), key.absentInt); }

std::string readText(const KeyInfo& key) { return store().getString(name(key), std::string(key.absentText)); }

bool has(const KeyInfo& key) { return store().hasKey(name(key)); }

void write(const KeyInfo& key, int value, bool flush) {
    store().setInt(name(key), value);
    if (flush || key.persist == Persist::Flushed) store().flush();
}

void write(const KeyInfo& key, const std::string& value, bool flush) {
    store().setString(name(key), value);
    if (flush || key.persist == Persist::Flushed) store().flush();
}

void creditChips(int& balance, int amount, bool flush) {
    balance = addSaturating(balance, amount);
    write(keys::chips, balance, flush);
}

void debitChips(int& balance, int amount) {
    balance = addSaturating(balance, -static_cast<long long>(amount));
    write(keys::chips, balance);
}

void creditChipsUnsaved(int& balance, int amount) { balance = addSaturating(balance, amount); }

int creditStoredChips(int amount, bool flush) {
    int sum = addSaturating(readInt(keys::chips), amount);
    write(keys::chips, sum, flush);
    return sum;
}

void saveChips(int balance, bool flush) { write(keys::chips, balance, flush); }

bool grantFirstRunChips(int& balance) {
    if (has(keys::chips)) return false;
    creditChips(balance, kFirstRunChips);
    return true;
}

void creditDiamonds(int& balance, int amount) {
    balance = addSaturating(balance, amount);
    write(keys::Daimond, balance);
}

void debitDiamonds(int& balance, int amount) {
    balance = addSaturating(balance, -static_cast<long long>(amount));
    write(keys::Daimond, balance);
}

int loadOrCreateDiamonds() {
    if (has(keys::Daimond)) return readInt(keys::Daimond);
    write(keys::Daimond, kFirstRunDiamonds);
    return kFirstRunDiamonds;
}

namespace {
std::string statsLine(const char* op, int chips, int totalWins, int winStreak) {
    return std::string(op) + ": chips: " + std::to_string(chips) + ", totalwins: " + std::to_string(totalWins) +
           ", streak: " + std::to_string(winStreak);
}
} // namespace

void saveTableStats(int chips, int totalWins, int winStreak) {
    engine::Log::write(statsLine("saveTableStats", chips, totalWins, winStreak));
    store().setInt(name(keys::chips), chips);
    store().setInt(name(keys::totalwins), totalWins);
    store().setInt(name(keys::streak), winStreak);
    store().flush();
}

std::optional<int> loadTableStats(int chips, int& totalWins, int& winStreak) {
    if (has(keys::totalwins)) totalWins = readInt(keys::totalwins);
    if (has(keys::streak)) winStreak = readInt(keys::streak);
    std::optional<int> avatar;
    if (has(keys::profile)) avatar = readInt(keys::profile);
    engine::Log::write(statsLine("loadTableStats", chips, totalWins, winStreak));
    return avatar;
}

bool soundEnabled() { return readInt(keys::sound) == 1; }

void saveSound(bool on) { write(keys::sound, on ? 1 : 0, true); }

std::optional<int> validAvatar(std::optional<int> index, int avatarCount) {
    if (!index || *index < 0 || *index >= avatarCount) return std::nullopt;
    return index;
}

std::optional<int> storedAvatar(int avatarCount) {
    if (!has(keys::profile)) return std::nullopt;
    return validAvatar(readInt(keys::profile), avatarCount);
}

void saveAvatar(int index) { write(keys::profile, index, true); }

std::string playerName(std::string_view fallback) {
    if (has(keys::username)) return readText(keys::username);
    return std::string(fallback);
}

bool isTrueText(const std::string& text) { return text == "True"; }
bool isNotFalseText(const std::string& text) { return text != "False"; }

} // namespace wallet
