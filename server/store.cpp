/*
 * Picks the SQLite or PostgreSQL backend from the form of the address, and checks profile ids that
 * arrive as text.
 */
#include "server/store.h"

#include <charconv>

namespace server {

bool isPostgresUrl(std::string_view db) {
    return db.substr(0, 13) == "postgresql://" || db.substr(0, 11) == "postgres://";
}

std::unique_ptr<Connection> connect(const std::string& db) {
    return isPostgresUrl(db) ? connectPostgres(db) : connectSqlite(db);
}

std::optional<std::int64_t> parseProfileId(std::string_view id) {
    // No int64 has over 19 digits; refusing leading zeros makes "7" valid and "07" not.
    if (id.empty() || id.size() > 19 || (id.size() > 1 && id[0] == '0')) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
    if (ec != std::errc{} || end != id.data() + id.size() || v <= 0) return std::nullopt;
    return v;
}

}  // namespace server
