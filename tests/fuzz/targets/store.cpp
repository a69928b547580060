// The device store's reading of its file: rows of any kind and any SQLite type (value decoding),
// or, when the first byte is 0xff, any bytes at all as the file (damage, foreign files).
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/store/device_store.hpp"
#include "fuzz_targets.hpp"

namespace dh::fuzz {

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path dir = [] {
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    fs::path d = (fs::is_directory(shm, ec) ? shm : fs::temp_directory_path()) /
                 ("deephaul-fuzz-store-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

struct Reader {
  const std::uint8_t* at;
  const std::uint8_t* end;
  bool empty() const { return at >= end; }
  std::uint8_t byte() { return at < end ? *at++ : 0; }
  std::string bytes(std::size_t n) {
    n = std::min<std::size_t>(n, static_cast<std::size_t>(end - at));
    std::string s(reinterpret_cast<const char*>(at), n);
    at += n;
    return s;
  }
};

void writeRows(const fs::path& file, Reader in) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("fuzz: cannot make the store");
  sqlite3_exec(
      db,
      "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB) WITHOUT ROWID;"
      "PRAGMA user_version=1",
      nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)", -1, &insert,
                     nullptr);
  for (int row = 0; row < 64 && !in.empty(); ++row) {
    const int kind = static_cast<std::int8_t>(in.byte());
    const int type = in.byte() % 5;
    const std::string key = in.bytes(in.byte() % 24);
    const std::string value = in.bytes(in.byte());
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, kind);
    std::int64_t i = 0;
    double d = 0.0;
    std::memcpy(&i, value.data(), std::min(value.size(), sizeof i));
    std::memcpy(&d, value.data(), std::min(value.size(), sizeof d));
    switch (type) {
      case 0:
        sqlite3_bind_int64(insert, 3, i);
        break;
      case 1:
        sqlite3_bind_double(insert, 3, d);
        break;
      case 2:
        sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        break;
      case 3:
        sqlite3_bind_null(insert, 3);
        break;
      default:
        sqlite3_bind_blob(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        break;
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

}  // namespace

void fuzzStore(const std::uint8_t* data, std::size_t size) {
  prepare();
  const fs::path& dir = folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  const fs::path file = dir / "store.db";
  if (size > 0 && data[0] == 0xff) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  } else {
    writeRows(file, Reader{data, data + size});
  }
  std::unique_ptr<DeviceStore> store;
  try {
    store = DeviceStore::open(file);
  } catch (const std::runtime_error&) {
    return;  // a store that cannot be opened at all is the caller's to report
  }
  // Every key read as every type: a value of another type reads as the default.
  Reader keys{data, data + size};
  for (int i = 0; i < 8 && !keys.empty(); ++i) {
    const std::string key = keys.bytes(keys.byte() % 8);
    (void)store->getInt(key);
    (void)store->getFloat(key);
    (void)store->getString(key);
  }
  store->setString("written", "after the fuzzed rows");
  store->commit();
}

}  // namespace dh::fuzz
