/*
 * Picks the database backend by URL prefix, draws profile ids from a seeded generator and reads
 * ids from text. Both next() and pick() go through below(), which turns raw bits into an even
 * range, so the same seed and calls repeat the same ids.
 */
#include "server/store.h"

#include <algorithm>
#include <charconv>

namespace server {

bool isPostgresUrl(std::string_view db) {
    return db.substr(0, 13) == "postgresql://" || db.substr(0, 11) == "postgres://";
}

std::unique_ptr<Connection> connect(const std::string& db) {
    return isPostgresUrl(db) ? connectPostgres(db) : connectSqlite(db);
}

std::uint64_t IdDraw::bits() {
    // splitmix64: not a secret, only well spread.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t IdDraw::below(std::uint64_t n) {
    // Cuts off the uneven tail: for n = 10 the limit ends in 610, a multiple of 10, so each
    // remainder is equally likely. n must not be 0.
    const std::uint64_t limit = ~std::uint64_t(0) - ~std::uint64_t(0) % n;
    std::uint64_t v = bits();
    while (v >= limit) v = bits();
    return v % n;
}

std::int64_t IdDraw::next() { return maxId_ == 0 ? 0 : std::int64_t(below(maxId_) + 1); }

std::vector<std::int64_t> IdDraw::pick(std::vector<std::int64_t> ids, std::size_t count) {
    count = std::min(count, ids.size());
    for (std::size_t i = 0; i < count; ++i) std::swap(ids[i], ids[i + std::size_t(below(ids.size() - i))]);
    ids.resize(count);
    return ids;
}

std::optional<std::int64_t> parseProfileId(std::string_view id) {
    // "007" stops here; "0" passes and falls to v <= 0 below.
    if (id.empty() || id.size() > 19 || (id.size() > 1 && id[0] == '0')) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
    if (ec != std::errc{} || end != id.data() + id.size() || v <= 0) return std::nullopt;
    return v;
}

}  // namespace server
