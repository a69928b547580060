#include "engine/store/store_snapshot.hpp"

#include <fmt/format.h>
#include <fmt/std.h>
#include <sqlite3.h>

#include <limits>
#include <stdexcept>

namespace dh {

namespace {

struct ReadOnlyDb {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  ReadOnlyDb() = default;
  ReadOnlyDb(const ReadOnlyDb&) = delete;
  ReadOnlyDb& operator=(const ReadOnlyDb&) = delete;
  ~ReadOnlyDb() {
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
};

std::string text(sqlite3_stmt* stmt, int column) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return t == nullptr ? std::string()
                      : std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// A path as the path part of an SQLite file URI: "%", "?" and "#" escaped.
std::string encodeUriPath(const std::filesystem::path& file) {
  std::string out;
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#')
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

// The `kind` numbers of the store file (docs/store.md).
constexpr int kindInteger = 0;
constexpr int kindReal = 1;
constexpr int kindText = 2;

// True when the database has no table, no index and no view at all.
bool holdsNothing(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr) != SQLITE_OK) return false;
  const bool empty = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == 0;
  sqlite3_finalize(stmt);
  return empty;
}

}  // namespace

std::vector<StoreRow> readStoreSnapshot(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw std::runtime_error(fmt::format("no store at {}", file));
  ReadOnlyDb d;
  // Read-only, and no checkpoint on close: the file and its write-ahead log stay as the game left
  // them. Without a log next to it (the game is not running, or closed cleanly) the file is all
  // there is, and opening it as immutable keeps SQLite from making a log and its index beside it.
  const bool hasLog = std::filesystem::exists(file.string() + "-wal", ec);
  const std::string uri = "file:" + encodeUriPath(file) + (hasLog ? "?mode=ro" : "?immutable=1");
  if (const int rc = sqlite3_open_v2(uri.c_str(), &d.db,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
      rc != SQLITE_OK)
    throw std::runtime_error(
        fmt::format("cannot open {}: {}", file, d.db ? sqlite3_errmsg(d.db) : sqlite3_errstr(rc)));
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(d.db, 1000);
  if (sqlite3_prepare_v2(d.db, "SELECT key, kind, value FROM kv ORDER BY key", -1, &d.stmt, nullptr) !=
      SQLITE_OK) {
    // An empty file or a database holding nothing at all is a store that holds no progress yet (the
    // game starts a new one in it), not another program's file.
    const std::string reason = sqlite3_errmsg(d.db);
    if (holdsNothing(d.db)) return {};
    throw std::runtime_error(fmt::format("{} is not a store of this game: {}", file, reason));
  }
  std::vector<StoreRow> rows;
  int rc;
  while ((rc = sqlite3_step(d.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(d.stmt, 0) == SQLITE_NULL) continue;
    StoreRow row;
    row.key = text(d.stmt, 0);
    const int kind = sqlite3_column_int(d.stmt, 1);
    const int type = sqlite3_column_type(d.stmt, 2);
    if (kind == kindInteger && type == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(d.stmt, 2);
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        row.value = static_cast<std::int32_t>(v);
      else
        row.problem = fmt::format("integer {} beyond 32 bits", v);
    } else if (kind == kindReal && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      row.value = static_cast<float>(sqlite3_column_double(d.stmt, 2));
    } else if (kind == kindReal && type == SQLITE_NULL) {
      row.value = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps no NaN
    } else if (kind == kindText && type == SQLITE_TEXT) {
      row.value = text(d.stmt, 2);
    } else {
      row.problem = fmt::format("kind {} with a value of SQLite type {}", kind, type);
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE)
    throw std::runtime_error(fmt::format("cannot read {}: {}", file, sqlite3_errmsg(d.db)));
  return rows;
}

}  // namespace dh
