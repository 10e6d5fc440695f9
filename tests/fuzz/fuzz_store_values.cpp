// Values under the store's keys, as an old or damaged save holds them: the readers of every
// catalogue key (the game's and ours) get them as text and as numbers. The first byte picks a
// key; the rest is the value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/log.h"
#include "platform/store.h"
#include "state/own_keys.h"
#include "state/wallet.h"

namespace {
template <class List>
void readAll(const List& keys) {
    for (const auto& key : keys) {
        (void)wallet::has(key);
        (void)wallet::readInt(key);
        (void)wallet::readText(key);
    }
    wallet::reportWrongTypes(keys);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Log::setQuiet(true);
    if (size == 0) return 0;
    auto& store = engine::Store::instance();  // memory only: never opened
    store.deleteAll();
    const auto& catalogue = wallet::kCatalogue;
    const auto& own = own_keys::kOwnCatalogue;
    const size_t pick = data[0] % (catalogue.size() + own.size());
    const std::string key(pick < catalogue.size() ? catalogue[pick].key : own[pick - catalogue.size()].key);
    const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
    store.setString(key, value);
    readAll(catalogue);
    readAll(own);
    // The same bytes as a number where the first four make one.
    if (value.size() >= 4) {
        int n = 0;
        for (int i = 0; i < 4; ++i) n = int(unsigned(n) << 8 | uint8_t(value[size_t(i)]));
        store.setInt(key, n);
        readAll(catalogue);
        readAll(own);
    }
    if (auto n = wallet::intFromText(value)) {
        if (std::to_string(*n).empty()) std::abort();
    }
    int balance = 0;
    wallet::grantFirstRunChips(balance);
    (void)wallet::playerName();
    (void)wallet::storedAvatar(8);
    return 0;
}
