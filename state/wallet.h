#pragma once
#include <array>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The wallet and every key the game keeps in the store. Key names, value types and what a
// missing key reads as live here and nowhere else; every chips and diamonds credit and debit
// goes through the rules below.
namespace wallet {

enum class KeyType { Int, String };

// How a write of the key reaches the disk.
enum class Persist {
    Scheduled,  // on the store's own schedule (at the latest when the application closes)
    Flushed,    // every write is flushed at once
    ByWriter,   // some writers flush, the rest do not ("chips": the table's and High-Low's saves
                // and every reward credit flush; the lobby's entry charge waits for the schedule)
};

struct KeyInfo {
    std::string_view key;
    KeyType type;
    int absentInt;                // what a missing Int key reads as
    std::string_view absentText;  // what a missing String key reads as
    Persist persist;
};

namespace keys {
inline constexpr KeyInfo chips{"chips", KeyType::Int, 0, "", Persist::ByWriter};
inline constexpr KeyInfo Daimond{"Daimond", KeyType::Int, 0, "", Persist::Scheduled};
// Readers differ in their fallback; see kNameAtTable and the two below.
inline constexpr KeyInfo username{"username", KeyType::String, 0, "YOU", Persist::Scheduled};
// Index into the avatar list; absent leaves the picture as laid out.
inline constexpr KeyInfo profile{"profile", KeyType::Int, -1, "", Persist::Flushed};
inline constexpr KeyInfo sound{"sound", KeyType::Int, 1, "", Persist::Flushed};
inline constexpr KeyInfo totalwins{"totalwins", KeyType::Int, 0, "", Persist::Flushed};
inline constexpr KeyInfo streak{"streak", KeyType::Int, 0, "", Persist::Flushed};
inline constexpr KeyInfo ratecount{"ratecount", KeyType::Int, 0, "", Persist::Scheduled};
inline constexpr KeyInfo modeadcount{"modeadcount", KeyType::Int, 0, "", Persist::Scheduled};
inline constexpr KeyInfo Adcount{"Adcount", KeyType::Int, 0, "", Persist::Scheduled};
inline constexpr KeyInfo fbcoincount{"fbcoincount", KeyType::Int, 0, "", Persist::Scheduled};
// Decimal text of a signed 64-bit date-time; absent, the wheel writes the current time at once.
inline constexpr KeyInfo Gift{"Gift", KeyType::String, 0, "", Persist::Scheduled};
inline constexpr KeyInfo highscore{"highscore", KeyType::Int, 0, "", Persist::Scheduled};
// "True" / "False"; absent is treated as "True" and written back by the High-Low preferences.
inline constexpr KeyInfo GPGS{"GPGS", KeyType::String, 0, "True", Persist::Scheduled};
inline constexpr KeyInfo GC{"GC", KeyType::String, 0, "True", Persist::Scheduled};
// Anything but "True" is false.
inline constexpr KeyInfo isMuted{"isMuted", KeyType::String, 0, "False", Persist::Scheduled};
// Anything but "False" is true.
inline constexpr KeyInfo vibration{"vibration", KeyType::String, 0, "True", Persist::Scheduled};
} // namespace keys

// Every key of the store.
inline constexpr std::array<KeyInfo, 17> kCatalogue{
    keys::chips,     keys::Daimond,     keys::username, keys::profile,     keys::sound,
    keys::totalwins, keys::streak,      keys::ratecount, keys::modeadcount, keys::Adcount,
    keys::fbcoincount, keys::Gift,      keys::highscore, keys::GPGS,       keys::GC,
    keys::isMuted,   keys::vibration,
};

// Fallbacks of the readers of "username".
// The longest player name, in characters: what the name field takes and where profile and
// server names are cut.
inline constexpr std::size_t kNameCharacters = 24;
inline constexpr std::string_view kNameAtTable = "YOU";  // seat, result dialogs, team labels
inline constexpr std::string_view kNameInEntry = "You";  // the name entry field
inline constexpr std::string_view kNameInLabel = "you";  // the lobby's name label

inline constexpr int kFirstRunChips = 1000;
inline constexpr int kFirstRunDiamonds = 10;
inline constexpr int kRefillChips = 10000;

// ---- Reading and writing catalogue keys ----

// A stored value that does not have its key's type is logged (once, with its key) and reads as
// absent: has() is false and the readers give the absent value. The text of a whole number
// ("7", " 7") under an Int key reads as that number.
int readInt(const KeyInfo& key);
std::string readText(const KeyInfo& key);
bool has(const KeyInfo& key);
// Logs every key of the list whose stored value has the wrong type, before anything reads or
// overwrites it. Returns how many there were.
int reportWrongTypes(std::span<const KeyInfo> keys);
// Logs, once per key and value, a stored value of the right type that its reader cannot use
// and replaces; `why` says how it was read ("not a date; read as now").
void reportUnusable(const KeyInfo& key, std::string_view why);
// The text of a whole number in int range, spaces around it allowed.
std::optional<int> intFromText(std::string_view text);
// Writes at once; a Flushed key also flushes, other keys only when asked.
void write(const KeyInfo& key, int value, bool flush = false);
void write(const KeyInfo& key, const std::string& value, bool flush = false);

// ---- Balances ----

// Balances are signed 32-bit: a sum past either end stops at that end instead of wrapping.
constexpr int addSaturating(int balance, long long amount) {
    long long sum = static_cast<long long>(balance) + amount;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// A debit is made only when the balance covers it; the owner checks first.
constexpr bool covers(int balance, int cost) { return balance >= cost; }

// A new table game refills a purse of 0 or less.
constexpr bool needsRefill(int balance) { return balance <= 0; }

// Chips: change the working balance, then write it to "chips" at once.
void creditChips(int& balance, int amount, bool flush = false);
void debitChips(int& balance, int amount);
// The table's win prize and reward-video credit: memory only until the table saves.
void creditChipsUnsaved(int& balance, int amount);
// The lobby's bonuses work on the store: read "chips", add, write the sum back; returns it.
int creditStoredChips(int amount, bool flush = false);
void saveChips(int balance, bool flush = false);
// First run, when the lobby's table list is created: with no "chips" key the balance gets the
// first-run grant and is written. Returns whether it was granted.
bool grantFirstRunChips(int& balance);

// Diamonds: change the working balance, then write it to "Daimond" at once.
// A reward or a price paid (`flush`) goes to disk at once.
void creditDiamonds(int& balance, int amount, bool flush = false);
void debitDiamonds(int& balance, int amount, bool flush = false);
// The stored balance, or the first-run diamonds (written) when there is none yet.
int loadOrCreateDiamonds();

// ---- Table statistics ----

// Writes "chips", "totalwins" and "streak", then flushes. Logs the three values just before the
// flush (and again, with the note, when it was only kept in memory).
void saveTableStats(int chips, int totalWins, int winStreak);
// What a log line that reports a save adds when the flush left it in memory only.
std::string saveNote(bool written);
// High-Low's save: whatever it wrote to "chips" and "Daimond" goes to disk at once, logged as the
// table's save is.
void saveHighLow();
// Loads the stored statistics into the counters; a missing key leaves its counter as it is.
// Returns the stored avatar index, if any (not range-checked). Logs the values. Chips are
// never loaded here: the working balance belongs to the whole process.
std::optional<int> loadTableStats(int chips, int& totalWins, int& winStreak);

// ---- Other settings ----

// On only when the stored value is 1; written as 1 or 0 and flushed.
bool soundEnabled();
void saveSound(bool on);

// The stored avatar index when it names one of `avatarCount` avatars; otherwise none, so the
// picture stays as laid out.
std::optional<int> storedAvatar(int avatarCount);
std::optional<int> validAvatar(std::optional<int> index, int avatarCount);
void saveAvatar(int index);

// The stored "username", or the reader's fallback when the key is absent.
std::string playerName(std::string_view fallback = kNameAtTable);
// At most kNameCharacters characters of a name (whole characters).
std::string cutName(std::string_view name);
// The stored "username" as shown: a longer one, stored before names were limited, is cut.
std::string storedName();

// The "True"/"False" flags of the High-Low preferences.
bool isTrueText(const std::string& text);    // only "True" is true
bool isNotFalseText(const std::string& text);  // only "False" is false

} // namespace wallet
