#include "engine/store/device_store.hpp"

#include <fmt/format.h>
#include <fmt/std.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

namespace dh {

namespace fs = std::filesystem;

namespace {

// The `kind` column. Stored numbers are part of the file format: never renumber.
enum class Kind : int { integer = 0, real = 1, text = 2 };

// The file holds something other than a store we can read; it is moved aside, not trusted.
struct BadFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool isBadFileCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what, const fs::path& file) {
  const char* reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (isBadFileCode(rc)) throw BadFile(fmt::format("{} cannot be read ({})", file, reason));
  throw std::runtime_error(fmt::format("store: {} {}: {}", what, file, reason));
}

struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { sqlite3_close(db); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Runs a statement that returns no rows we need, and makes it ready for its next use. Throws with
// SQLite's message (taken before the reset, which may replace it).
void run(sqlite3* db, sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    sqlite3_reset(stmt);
    return;
  }
  std::string text = sqlite3_errmsg(db);
  sqlite3_reset(stmt);
  throw std::runtime_error(text);
}

void setSynchronous(sqlite3* db, const char* pragma) {
  if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
}

// Back to commits that do not wait for the disk. Should that fail, later commits stay synced:
// slower, never less safe.
void unsyncedCommits(sqlite3* db) {
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text == nullptr ? std::string()
                         : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::string timestampUtc() {
  const CivilTime t = Clock::device().utcNow().civil();
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// SQLite keeps a store's recent writes in "-wal" (and its index in "-shm") next to the file; a
// file moved without them would lose those writes or pair with the wrong ones.
constexpr const char* companionSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path moveAside(const fs::path& file) {
  const std::string base = file.string() + ".bad-" + timestampUtc();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n)
    target = fmt::format("{}-{}", base, n);
  fs::rename(file, target, ec);
  if (ec)
    throw std::runtime_error(
        fmt::format("store: cannot move {} aside to {}: {}", file, target, ec.message()));
  for (const char* suffix : companionSuffixes) {
    const fs::path companion = file.string() + suffix;
    if (!fs::exists(companion, ec)) continue;
    fs::rename(companion, target.string() + suffix, ec);
    if (ec)
      throw std::runtime_error(
          fmt::format("store: cannot move {} aside to {}{}: {}", companion, target, suffix, ec.message()));
  }
  return target;
}

constexpr const char* kTableSql =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB) WITHOUT ROWID;"
    "PRAGMA user_version=1";

void removeWithCompanions(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  for (const char* suffix : companionSuffixes) fs::remove(file.string() + suffix, ec);
}

// Syncs a file or a folder; a failure only costs safety against a power cut, never the save.
void syncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// "<file>.new-<pid>": where a process makes a new store before it puts it in place.
constexpr std::string_view kMakingInfix = ".new-";

// A store being made by a process that was killed meanwhile is left behind under its making name:
// it held nothing yet.
void removeAbandonedMakings(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string prefix = file.filename().string() + std::string(kMakingInfix);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string pidText = name.substr(prefix.size());
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(pidText.c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
      removeWithCompanions(it->path());
  }
}

// A new store is made whole (its log mode, its table, its version) under another name and only then
// given its own, so that a kill at any moment of its making leaves either no store (the next start
// makes one) or a complete one, never a file without its table. The name is taken with link(),
// which never replaces a file: a second copy of the game that made its store first keeps it.
void createStoreFile(const fs::path& file) {
  removeAbandonedMakings(file);
  const fs::path making = file.string() + std::string(kMakingInfix) + std::to_string(::getpid());
  removeWithCompanions(making);
  auto failed = [&](std::string_view reason) {
    removeWithCompanions(making);
    return std::runtime_error(fmt::format("store: cannot create {}: {}", file, reason));
  };
  {
    Connection c;
    if (const int rc = sqlite3_open_v2(making.c_str(), &c.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        rc != SQLITE_OK)
      throw failed(c.db != nullptr ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
    // The log mode is kept in the file's header, so the store opens with it from its first start.
    // SQLite need not sync a file that is synced whole before it gets its name.
    for (const char* sql : {"PRAGMA synchronous=OFF", "PRAGMA journal_mode=WAL", "BEGIN", kTableSql, "COMMIT"})
      if (sqlite3_exec(c.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw failed(sqlite3_errmsg(c.db));
  }  // closing folds the log into the file and removes it
  syncPath(making, O_RDONLY);
  if (::link(making.c_str(), file.c_str()) != 0) {
    const int error = errno;
    // A file system without hard links: a rename, which would replace a store made meanwhile by
    // another copy of the game, so only where there still is none.
    std::error_code ec;
    if (error != EEXIST && !fs::exists(file, ec)) {
      fs::rename(making, file, ec);
      if (ec) throw failed(ec.message());
    }
  }
  removeWithCompanions(making);
  syncPath(file.has_parent_path() ? file.parent_path() : fs::path("."), O_RDONLY | O_DIRECTORY);
}

}  // namespace

struct DeviceStore::Database {
  // The variant's order is the file's `kind` numbering.
  static_assert(
      std::is_same_v<std::variant_alternative_t<static_cast<int>(Kind::integer), Value>, std::int32_t>);
  static_assert(std::is_same_v<std::variant_alternative_t<static_cast<int>(Kind::real), Value>, float>);
  static_assert(std::is_same_v<std::variant_alternative_t<static_cast<int>(Kind::text), Value>, std::string>);

  Connection connection;  // first, so that it closes after the statements are finalized
  Statement begin;
  Statement commit;
  Statement rollback;
  Statement clear;
  Statement upsert;
  Statement remove;
  bool wal = false;  // the file has a write-ahead log (else every commit is synced)

  [[nodiscard]] sqlite3* db() const { return connection.db; }

  void exec(const char* sql, const fs::path& file) {
    if (const int rc = sqlite3_exec(db(), sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
      fail(db(), rc, fmt::format("cannot run \"{}\" on", sql), file);
  }

  void prepare(Statement& into, const char* sql, const fs::path& file) {
    if (const int rc = sqlite3_prepare_v3(db(), sql, -1, SQLITE_PREPARE_PERSISTENT, &into.stmt, nullptr);
        rc != SQLITE_OK)
      fail(db(), rc, fmt::format("cannot prepare \"{}\" for", sql), file);
  }

  // The first text column of the first row of `sql`, or an empty text for no row.
  std::string queryText(const char* sql, const fs::path& file) {
    Statement s;
    prepare(s, sql, file);
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) fail(db(), rc, fmt::format("cannot run \"{}\" on", sql), file);
    return columnText(s.stmt, 0);
  }

  // Opens the file and loads every value into `values`. Throws BadFile when the file is not a
  // store we can read, std::runtime_error when it cannot be opened or written at all.
  static std::unique_ptr<Database> connect(const fs::path& file, ValueMap& values) {
    bool made = false;
    if (std::error_code ec; fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
      createStoreFile(file);
      made = true;
    }
    checkHeader(file);
    auto d = std::make_unique<Database>();
    // A file this user may not write is opened as it stands ("immutable"): SQLite would otherwise
    // want to make the log's index next to it, which a folder that cannot be written refuses, and
    // the player would lose sight of progress that is still there.
    std::error_code ec;
    // The same holds for a file in a folder this user may not write: SQLite's log and its index
    // (or a rollback journal) go next to the file, so nothing could be saved there either.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const bool present = fs::is_regular_file(file, ec);
    const bool readOnlyFile =
        present && (access(file.c_str(), W_OK) != 0 || access(folder.c_str(), W_OK) != 0);
    // An empty file is a store that lost everything (a copy cut short, a full disk): a new game
    // starts in it, and the player hears why their progress is gone.
    if (present && fs::file_size(file, ec) == 0 && !ec)
      log::warning("store: {} is empty; a new game starts", file);
    const int flags = readOnlyFile ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                                   : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const std::string name = readOnlyFile ? immutableUri(file) : file.string();
    if (const int rc = sqlite3_open_v2(name.c_str(), &d->connection.db, flags, nullptr); rc != SQLITE_OK)
      fail(d->db(), rc, "cannot open", file);
    sqlite3_extended_result_codes(d->db(), 1);
    // Another copy of the game (or a backup tool) may hold the file for a moment.
    sqlite3_busy_timeout(d->db(), 1000);
    // Until the file has passed its checks, closing must not fold the log into it: a file that is
    // moved aside keeps the bytes it had.
    sqlite3_db_config(d->db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Checks first, reading only, so that a file about to be moved aside keeps its bytes.
    if (std::string verdict = d->queryText("PRAGMA quick_check", file); verdict != "ok") {
      if (const auto end = verdict.find('\n'); end != std::string::npos)
        verdict = verdict.substr(0, end) + " ...";
      throw BadFile(fmt::format("{} is damaged ({})", file, verdict));
    }
    const bool fresh = !d->checkLayout(file);
    // A database without our table (made by an older version killed while it made its store, or
    // by hand) holds no progress: a new game starts in it, and the player hears why.
    if (fresh && fs::file_size(file, ec) > 0 && !ec)
      log::warning("store: {} holds no saved game; a new game starts", file);
    sqlite3_db_config(d->db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // SQLite quietly opens a file it may not write read-only: say so at once, before the player
    // spends an evening on progress that will not be kept.
    const bool readOnly = sqlite3_db_readonly(d->db(), "main") == 1;
    if (readOnly) log::warning("store: {} is read-only; progress will not be saved", file);
    // WAL: a commit appends to the log and is atomic under a kill at any point. NORMAL: a commit
    // is not synced; the log is synced on demand (a commit under FULL, or a checkpoint), which SQLite
    // keeps consistent after a power cut (docs/store.md). A rollback journal is not safe from a
    // power cut under NORMAL, so without a log every commit stays synced.
    d->wal = !readOnly && d->queryText("PRAGMA journal_mode=WAL", file) == "wal";
    if (!readOnly && !d->wal)
      log::warning("store: {} cannot use a write-ahead log here; using a rollback journal", file);
    d->exec(d->wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", file);
    if (fresh) d->exec(kTableSql, file);
    // A new store's log is started here, as the store is made: writing the log's header syncs it
    // once, which the game's first frame would otherwise pay.
    if (made && d->wal) d->exec("PRAGMA user_version=1", file);
    d->load(file, values);

    d->prepare(d->begin, "BEGIN IMMEDIATE", file);
    d->prepare(d->commit, "COMMIT", file);
    d->prepare(d->rollback, "ROLLBACK", file);
    d->prepare(d->clear, "DELETE FROM kv", file);
    d->prepare(d->upsert,
               "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3) "
               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
               file);
    d->prepare(d->remove, "DELETE FROM kv WHERE key = ?1", file);
    return d;
  }

  // "file:/the/path?immutable=1", the path's bytes that a URI reserves written as %XX.
  static std::string immutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(file).string()) {
      if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
        uri += static_cast<char>(c);
      else
        uri += fmt::format("%{:02X}", c);
    }
    return uri + "?immutable=1";
  }

  // SQLite would look for a log next to a file that is not a database at all, and reset it; such
  // a file is refused before SQLite sees it.
  static void checkHeader(const fs::path& file) {
    static constexpr std::string_view magic{"SQLite format 3\0", 16};
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0) return;
    std::ifstream in(file, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    if (in.gcount() == 0 && !in) return;  // unreadable: SQLite's open reports it with the reason
    if (std::string_view(header, static_cast<std::size_t>(in.gcount())) != magic)
      throw BadFile(fmt::format("{} is not a database", file));
  }

  // True when the file holds our table; false when it holds nothing yet. Throws BadFile for any
  // other layout: that file belongs to something else and is not ours to change.
  bool checkLayout(const fs::path& file) {
    static constexpr const char* expected[] = {"key", "kind", "value"};
    Statement columns;
    prepare(columns, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", file);
    int count = 0;
    int rc;
    while ((rc = sqlite3_step(columns.stmt)) == SQLITE_ROW) {
      const std::string name = columnText(columns.stmt, 0);
      const bool isKey = sqlite3_column_int(columns.stmt, 1) == 1;
      if (count >= 3 || name != expected[count] || isKey != (count == 0))
        throw BadFile(fmt::format("{} has a table \"kv\" of another layout (column \"{}\")", file, name));
      ++count;
    }
    if (rc != SQLITE_DONE) fail(db(), rc, "cannot read the layout of", file);
    if (count == 3) return true;
    if (count > 0) throw BadFile(fmt::format("{} has a table \"kv\" with too few columns", file));
    if (const std::string other = queryText("SELECT name FROM sqlite_schema LIMIT 1", file); !other.empty())
      throw BadFile(fmt::format("{} is another program's database (it holds \"{}\")", file, other));
    return false;
  }

  void load(const fs::path& file, ValueMap& values) {
    Statement rows;
    prepare(rows, "SELECT key, kind, value FROM kv", file);
    int rc;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
      if (sqlite3_column_type(rows.stmt, 0) == SQLITE_NULL) continue;
      std::string key = columnText(rows.stmt, 0);
      const int kind = sqlite3_column_int(rows.stmt, 1);
      const int type = sqlite3_column_type(rows.stmt, 2);
      std::optional<Value> value;
      if (kind == static_cast<int>(Kind::integer) && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(rows.stmt, 2);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
          value = static_cast<std::int32_t>(v);
      } else if (kind == static_cast<int>(Kind::real) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        value = static_cast<float>(sqlite3_column_double(rows.stmt, 2));
      } else if (kind == static_cast<int>(Kind::real) && type == SQLITE_NULL) {
        // SQLite keeps no NaN: binding one stores NULL.
        value = std::numeric_limits<float>::quiet_NaN();
      } else if (kind == static_cast<int>(Kind::text) && type == SQLITE_TEXT) {
        value = columnText(rows.stmt, 2);
      }
      if (value) {
        values.insert_or_assign(std::move(key), std::move(*value));
      } else {
        // Left in the file untouched (nothing is lost); the game sees the key as absent until it
        // writes it again.
        log::error(
            "store: {}: key \"{}\" holds a value that cannot be read (kind {}); it reads as the default",
            file, key, kind);
      }
    }
    if (rc != SQLITE_DONE) fail(db(), rc, "cannot read", file);
  }

  void writeValue(std::string_view key, const Value& value) {
    sqlite3_stmt* s = upsert.stmt;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      sqlite3_bind_int(s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      sqlite3_bind_double(s, 3, static_cast<double>(*f));
    } else {
      const std::string& t = std::get<std::string>(value);
      sqlite3_bind_text(s, 3, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
    run(db(), s);
  }

  void removeValue(std::string_view key) {
    sqlite3_bind_text(remove.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    run(db(), remove.stmt);
  }
};

std::filesystem::path defaultStoreFile(const std::filesystem::path& dataDir) {
  return dataDir / "store.db";
}

std::unique_ptr<DeviceStore> DeviceStore::open(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec)
      throw std::runtime_error(
          fmt::format("store: cannot create the folder {}: {}", file.parent_path(), ec.message()));
  }
  ValueMap values;
  std::unique_ptr<Database> db;
  try {
    db = Database::connect(file, values);
  } catch (const BadFile& bad) {
    values.clear();
    const fs::path aside = moveAside(file);
    log::error("store: {}; moved it to {} and started a fresh store", bad.what(), aside);
    try {
      db = Database::connect(file, values);
    } catch (const BadFile& again) {
      throw std::runtime_error(
          fmt::format("store: cannot create a fresh store at {}: {}", file, again.what()));
    }
  }
  return std::unique_ptr<DeviceStore>(new DeviceStore(file, std::move(db), std::move(values)));
}

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DeviceStore::DeviceStore(std::filesystem::path file, std::unique_ptr<Database> db, ValueMap values)
    : file_(std::move(file)), db_(std::move(db)), values_(std::move(values)), clock_(steadySeconds) {
  lastSync_ = clock_();
}

DeviceStore::~DeviceStore() {
  try {
    sync();
  } catch (const std::exception& e) {
    log::error("store: could not write {} on close: {}", file_, e.what());
  }
}

void DeviceStore::setSyncInterval(double seconds, std::function<double()> clock) {
  syncInterval_ = seconds;
  clock_ = clock ? std::move(clock) : std::function<double()>(steadySeconds);
  lastSync_ = clock_();
}

bool DeviceStore::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::int32_t DeviceStore::getInt(std::string_view key, std::int32_t fallback) const {
  return readStoreValue(values_, key, fallback);
}

float DeviceStore::getFloat(std::string_view key, float fallback) const {
  return readStoreValue(values_, key, fallback);
}

std::string DeviceStore::getString(std::string_view key, std::string_view fallback) const {
  return readStoreValue(values_, key, std::string(fallback));
}

std::optional<StoreValue> DeviceStore::value(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void DeviceStore::markPending(std::string_view key) {
  if (pending_.find(key) == pending_.end()) pending_.emplace(key);
}

template <class T>
void DeviceStore::write(std::string_view key, T&& value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::forward<T>(value));
  } else {
    if (sameStoreValue(it->second, value)) return;
    it->second = std::forward<T>(value);
  }
  markPending(key);
}

void DeviceStore::setInt(std::string_view key, std::int32_t value) {
  write(key, value);
}
void DeviceStore::setFloat(std::string_view key, float value) {
  write(key, value);
}
void DeviceStore::setString(std::string_view key, std::string_view value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    if (auto* held = std::get_if<std::string>(&it->second)) {
      if (*held == value) return;
      held->assign(value);
      markPending(key);
      return;
    }
  }
  write(key, std::string(value));
}

void DeviceStore::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  markPending(key);
}

std::vector<std::string> DeviceStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

void DeviceStore::deleteAll() {
  if (values_.empty() && !dirty()) return;
  values_.clear();
  pending_.clear();
  cleared_ = true;
}

void DeviceStore::commit() {
  if (dirty()) writePending(syncDue());
}

void DeviceStore::endFrame() {
  if (dirty())
    writePending(syncDue());
  else if (unsynced_ && syncDue())
    syncLog();
}

void DeviceStore::sync() {
  if (dirty())
    writePending(true);
  else if (unsynced_)
    syncLog();
}

void DeviceStore::writePending(bool synced) {
  sqlite3* db = db_->db();
  // Without a log every commit is synced anyway.
  synced = synced || !db_->wal;
  try {
    // A pragma takes effect as it is prepared, so it cannot be kept prepared; this runs once per
    // sync interval.
    if (synced && db_->wal) setSynchronous(db, "PRAGMA synchronous=FULL");
    run(db, db_->begin.stmt);
    if (cleared_) run(db, db_->clear.stmt);
    for (const std::string& key : pending_) {
      if (const auto it = values_.find(key); it != values_.end())
        db_->writeValue(key, it->second);
      else
        db_->removeValue(key);
    }
    run(db, db_->commit.stmt);
  } catch (const std::runtime_error& e) {
    if (sqlite3_get_autocommit(db) == 0) {
      sqlite3_step(db_->rollback.stmt);
      sqlite3_reset(db_->rollback.stmt);
    }
    if (synced && db_->wal) unsyncedCommits(db);
    if (!failing_) log::error("store: could not write {}: {}; the changes stay pending", file_, e.what());
    failing_ = true;
    return;
  }
  if (synced && db_->wal) unsyncedCommits(db);
  if (failing_) log::message("store: writing {} works again", file_);
  failing_ = false;
  pending_.clear();
  cleared_ = false;
  // A synced commit syncs the whole log, so the unsynced commits before it with it.
  if (synced) {
    unsynced_ = false;
    lastSync_ = clock_();
  } else {
    unsynced_ = true;
  }
}

void DeviceStore::syncLog() {
  // A checkpoint syncs the log, copies it into the file and syncs the file. It is complete when
  // the whole log was copied; a reader of another program holding part of it back leaves it
  // incomplete (and the log unsynced), to be tried again at the next sync.
  int logFrames = 0;
  int copiedFrames = 0;
  const int rc =
      sqlite3_wal_checkpoint_v2(db_->db(), "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
  lastSync_ = clock_();
  if (rc == SQLITE_OK && copiedFrames == logFrames) {
    unsynced_ = false;
    syncFailing_ = false;
    return;
  }
  if ((rc & 0xff) == SQLITE_BUSY || rc == SQLITE_OK) return;
  if (!syncFailing_)
    log::warning("store: could not sync {}: {}; trying again in {} s", file_, sqlite3_errmsg(db_->db()),
                 syncInterval_);
  syncFailing_ = true;
}

}  // namespace dh
