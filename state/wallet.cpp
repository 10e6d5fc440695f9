/*
 * Reads and writes the store's typed keys and keeps the balance rules on top of them. The readers
 * go through checked, which compares the stored kind with the key's type and logs a mismatch, so a
 * value of the wrong type falls back to the key's absent value. write flushes when the key's
 * Persist or the caller asks for it. Credits and debits change the caller's balance with
 * saturation and, except for creditChipsUnsaved, store the result at once.
 */
#include "state/wallet.h"

#include <charconv>
#include <set>
#include <utility>

#include "platform/log.h"
#include "platform/store.h"

namespace wallet {

namespace {
engine::Store& store() { return engine::Store::instance(); }
std::string name(const KeyInfo& key) { return std::string(key.key); }
} // namespace

std::optional<int> intFromText(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    // from_chars accepts a leading minus but not a plus, so a plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12a" parses as 12 but stops at the "a", so it gives none. A
    // number outside int range sets r.ec and gives none too.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

// How a stored value stands against its key's type.
enum class Fit { Absent, Fits, NumberText, Wrong };

// Only an Int key can give NumberText; a number stored under a String key is Wrong.
Fit fitOf(const KeyInfo& key) {
    switch (store().kindOf(name(key))) {
    case engine::Store::Kind::Absent: return Fit::Absent;
    case engine::Store::Kind::Int: return key.type == KeyType::Int ? Fit::Fits : Fit::Wrong;
    case engine::Store::Kind::Text:
        if (key.type == KeyType::String) return Fit::Fits;
        return intFromText(store().getString(name(key))).has_value() ? Fit::NumberText : Fit::Wrong;
    }
    return Fit::Absent;
}

std::string shownValue(const KeyInfo& key) {
    if (store().kindOf(name(key)) == engine::Store::Kind::Int) return "the number " + std::to_string(store().getInt(name(key)));
    std::string text = store().getString(name(key));
    // The cut also bounds what firstTimeSaid remembers: two long texts with the same first 40
    // bytes count as one value.
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return "the text \"" + text + "\"";
}

// Said once per key and value: the same wrong value read every frame is one log line.
bool firstTimeSaid(const KeyInfo& key, const std::string& value) {
    // Lives as long as the process and is shared by report and reportUnusable, so a value logged
    // by one is not logged again by the other.
    static std::set<std::pair<std::string, std::string>> said;
    return said.emplace(name(key), value).second;
}

void report(const KeyInfo& key, Fit fit) {
    const std::string value = shownValue(key);
    if (!firstTimeSaid(key, value)) return;
    std::string line = "Store: \"" + name(key) + "\" holds " + value;
    if (fit == Fit::NumberText) {
        // The dereference holds because fitOf gives NumberText only after the same text has
        // parsed.
        line += "; read as the number " + std::to_string(*intFromText(store().getString(name(key))));
    } else {
        line += key.type == KeyType::Int ? ", not a number" : ", not a text";
        line += "; read as absent (";
        line += key.type == KeyType::Int ? std::to_string(key.absentInt) : "\"" + std::string(key.absentText) + "\"";
        line += ") and replaced at the next save";
    }
    engine::Log::write(line);
}

Fit checked(const KeyInfo& key) {
    const Fit fit = fitOf(key);
    if (fit == Fit::NumberText || fit == Fit::Wrong) report(key, fit);
    return fit;
}

} // namespace

void reportUnusable(const KeyInfo& key, std::string_view why) {
    const std::string value = shownValue(key);
    if (!firstTimeSaid(key, value)) return;
    engine::Log::write("Store: \"" + name(key) + "\" holds " + value + ", " + std::string(why) + " and replaced");
}

int readInt(const KeyInfo& key) {
    switch (checked(key)) {
    case Fit::Fits: return store().getInt(name(key), key.absentInt);
    case Fit::NumberText: return *intFromText(store().getString(name(key)));
    case Fit::Absent:
    case Fit::Wrong: break;
    }
    return key.absentInt;
}

std::string readText(const KeyInfo& key) {
    if (checked(key) == Fit::Fits) return store().getString(name(key));
    return std::string(key.absentText);
}

// Number text counts as present, in step with readInt, which returns that number.
bool has(const KeyInfo& key) {
    const Fit fit = checked(key);
    return fit == Fit::Fits || fit == Fit::NumberText;
}

int reportWrongTypes(std::span<const KeyInfo> keys) {
    int wrong = 0;
    for (const KeyInfo& key : keys) {
        const Fit fit = checked(key);
        wrong += fit == Fit::NumberText || fit == Fit::Wrong;
    }
    return wrong;
}

void write(const KeyInfo& key, int value, bool flush) {
    // The store takes the value before the flush, so the flush includes it. Passing flush as false
    // does not hold back a Flushed key.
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
    // Widened before the minus because negating INT_MIN as an int would overflow. The balance is
    // not checked here: 100 less 250 becomes -150, so the caller tests covers first.
    balance = addSaturating(balance, -static_cast<long long>(amount));
    write(keys::chips, balance);
}

void creditChipsUnsaved(int& balance, int amount) { balance = addSaturating(balance, amount); }

int creditStoredChips(int amount, bool flush) {
    // Starts from the stored balance, not a working one; with no usable "chips" value the sum is
    // just the amount.
    int sum = addSaturating(readInt(keys::chips), amount);
    write(keys::chips, sum, flush);
    return sum;
}

void saveChips(int balance, bool flush) { write(keys::chips, balance, flush); }

bool grantFirstRunChips(int& balance) {
    // Tests for the key, not the amount: a player who has spent down to a stored 0 gets no second
    // grant.
    if (has(keys::chips)) return false;
    creditChips(balance, kFirstRunChips);
    return true;
}

void creditDiamonds(int& balance, int amount, bool flush) {
    balance = addSaturating(balance, amount);
    write(keys::Daimond, balance, flush);
}

void debitDiamonds(int& balance, int amount, bool flush) {
    balance = addSaturating(balance, -static_cast<long long>(amount));
    write(keys::Daimond, balance, flush);
}

int loadOrCreateDiamonds() {
    // A stored 0 is kept as it is; the first-run amount is written only when no usable value
    // exists.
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

std::string saveNote(bool written) { return written ? "" : " (only kept in memory: the saved game cannot be written)"; }

namespace {
// Every save is logged just before its flush, the table's and High-Low's alike: a kill inside
// the flush leaves the store one logged save behind, never ahead of the log. A flush that only
// kept it in memory says so in a second line.
void flushLogged(const std::string& line) {
    engine::Log::write(line);
    if (!store().flush()) engine::Log::write(line + saveNote(false));
}
} // namespace

void saveTableStats(int chips, int totalWins, int winStreak) {
    // Uses setInt and not write: "totalwins" and "streak" are Flushed keys, so write would flush
    // after each one, before the log line and with the three values only partly stored.
    store().setInt(name(keys::chips), chips);
    store().setInt(name(keys::totalwins), totalWins);
    store().setInt(name(keys::streak), winStreak);
    flushLogged(statsLine("saveTableStats", chips, totalWins, winStreak));
}

void saveHighLow() {
    // Logs the values read back from the store, so High-Low must have written its balances before
    // this call.
    flushLogged("saveHighLow: chips: " + std::to_string(readInt(keys::chips)) +
                ", Daimond: " + std::to_string(readInt(keys::Daimond)));
}

std::optional<int> loadTableStats(int chips, int& totalWins, int& winStreak) {
    if (has(keys::totalwins)) totalWins = readInt(keys::totalwins);
    if (has(keys::streak)) winStreak = readInt(keys::streak);
    std::optional<int> avatar;
    // Without the has test a missing key would come back as -1, which a caller could take for a
    // stored index.
    if (has(keys::profile)) avatar = readInt(keys::profile);
    engine::Log::write(statsLine("loadTableStats", chips, totalWins, winStreak));
    return avatar;
}

// A missing key reads as 1, so sound starts on; a stored 2 counts as off.
bool soundEnabled() { return readInt(keys::sound) == 1; }

void saveSound(bool on) { write(keys::sound, on ? 1 : 0, true); }

std::optional<int> validAvatar(std::optional<int> index, int avatarCount) {
    // With 5 avatars the indexes 0 to 4 pass; a count of 0 refuses them all.
    if (!index || *index < 0 || *index >= avatarCount) return std::nullopt;
    return index;
}

std::optional<int> storedAvatar(int avatarCount) {
    if (!has(keys::profile)) return std::nullopt;
    return validAvatar(readInt(keys::profile), avatarCount);
}

void saveAvatar(int index) { write(keys::profile, index, true); }

std::string cutName(std::string_view name) {
    // Counts UTF-8 characters, not bytes: continuation bytes have 10 as their top two bits and are
    // skipped. The cut falls where the 25th character starts, so none is split; 24 two-byte
    // letters stay whole at 48 bytes.
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // A character starts at every byte that does not continue one.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++characters > kNameCharacters)
            return std::string(name.substr(0, i));
    }
    return std::string(name);
}

std::string storedName() { return cutName(readText(keys::username)); }

std::string playerName(std::string_view fallback) {
    // readText alone would give the key's own "YOU" for a missing name and ignore the caller's
    // fallback. A stored empty name is returned empty.
    if (has(keys::username)) return storedName();
    return std::string(fallback);
}

// The two tests differ on any other text: an empty one is false here but true for isNotFalseText.
// Case matters, so "true" is not "True".
bool isTrueText(const std::string& text) { return text == "True"; }
bool isNotFalseText(const std::string& text) { return text != "False"; }

} // namespace wallet
