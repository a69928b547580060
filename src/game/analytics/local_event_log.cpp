/*
 * Turns events into lines of JSON in memory and writes them to a size-limited file in batches.
 * SendEvent() and addLine() each note where their line starts, build it with beginLine(), and let
 * endLine() close it or cut it off again. flush() does the file work: it opens the file when
 * needed, rotates it when the batch would not fit, and writes the whole buffer at once. After a
 * failure to open or write, failed_ stays set and new lines are no longer built.
 */
#include "game/analytics/local_event_log.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

namespace dh::game {

namespace {
// The buffer's room: a few hundred events a frame before it grows.
constexpr std::size_t kInitialRoom = 64u << 10;

// Calls itself for nested dictionaries. Integers and finite numbers go out unquoted, using the
// text already stored with the value.
void appendData(std::string& out, const AnalyticsCustomData& data) {
  out += '{';
  bool first = true;
  for (const AnalyticsEntry& e : data.entries()) {
    if (!first) out += ',';
    first = false;
    appendJsonString(out, e.key);
    out += ':';
    switch (e.value.kind) {
      case AnalyticsValue::Kind::dictionary:
        appendData(out, e.value.dictionary);
        break;
      case AnalyticsValue::Kind::integer:
        out += e.value.text;
        break;
      case AnalyticsValue::Kind::number:
        // JSON has no infinity or NaN: such a number goes as its text.
        if (std::isfinite(e.value.number)) {
          out += e.value.text;
        } else {
          appendJsonString(out, e.value.text);
        }
        break;
      case AnalyticsValue::Kind::text:
        appendJsonString(out, e.value.text);
        break;
    }
  }
  out += '}';
}
}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      switch (c) {
        case '\n':
          out += "\\n";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\r':
          out += "\\r";
          break;
        default:
          fmt::format_to(std::back_inserter(out), "\\u{:04x}", u);
      }
    } else {
      out += c;
    }
  }
  out += '"';
}

LocalEventLog::LocalEventLog(std::filesystem::path folder) : LocalEventLog(std::move(folder), Limits{}) {}

LocalEventLog::LocalEventLog(std::filesystem::path folder, Limits limits)
    : folder_(std::move(folder)), limits_(limits) {
  pending_.reserve(kInitialRoom);
}

LocalEventLog::~LocalEventLog() {
  // If submission is still disabled, this writes nothing and the held lines are lost with the
  // object.
  flush();
  if (out_ != nullptr) std::fclose(out_);
}

void LocalEventLog::beginLine(std::string_view eventName) {
  fmt::format_to(std::back_inserter(pending_), "{{\"time\":{:.3f},\"event\":", Clock::device().unixSeconds());
  appendJsonString(pending_, eventName);
}

void LocalEventLog::endLine(std::size_t start) {
  pending_ += "}\n";
  // With the default bound of 262144 bytes, 262100 held and a line of 100 make 262200, so the
  // buffer is cut back to 262100. A later line of 40 bytes still fits. Once enabled, the buffer
  // has no bound between flushes.
  if (enabled_ || pending_.size() <= limits_.heldBytes) return;
  // Held lines beyond the bound are dropped, the newest first, so the start of play stays.
  pending_.resize(start);
  if (!heldFull_) log::warning("The analytics log holds no more events until the consent is given");
  heldFull_ = true;
}

void LocalEventLog::SendEvent(const AnalyticsEventComponent& event) {
  if (failed_) return;
  const std::size_t start = pending_.size();
  beginLine(event.eventName);
  pending_ += ",\"data\":";
  if (event.customData) {
    appendData(pending_, *event.customData);
  } else {
    pending_ += "{}";
  }
  endLine(start);
}

void LocalEventLog::addLine(std::string_view eventName, const double* value) {
  if (failed_) return;
  const std::size_t start = pending_.size();
  beginLine(eventName);
  // JSON cannot carry infinity or NaN, so such a value is left out and the data is empty.
  if (value != nullptr && std::isfinite(*value)) {
    fmt::format_to(std::back_inserter(pending_), ",\"data\":{{\"value\":{}}}", *value);
  } else {
    pending_ += ",\"data\":{}";
  }
  endLine(start);
}

void LocalEventLog::setSubmissionEnabled(bool enabled) {
  // Only the flag changes here; the held lines reach the file at the next flush().
  enabled_ = enabled;
}

bool LocalEventLog::open() {
  if (out_ != nullptr) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  out_ = std::fopen(file().string().c_str(), "ab");
  if (out_ == nullptr) {
    log::warning("The analytics log cannot be written in {} ({}): the game plays on without it",
                 folder_.string(), ec ? ec.message() : std::strerror(errno));
    failed_ = true;
    return false;
  }
  // The file is opened for appending, so what earlier runs left in it counts towards the size
  // limit.
  written_ = static_cast<std::size_t>(std::filesystem::file_size(file(), ec));
  if (ec) written_ = 0;
  return true;
}

void LocalEventLog::rotate() {
  // Closed first, because Windows does not let an open file be renamed.
  std::fclose(out_);
  out_ = nullptr;
  std::error_code ec;
  const std::string base = file().string();
  std::filesystem::remove(base + "." + std::to_string(limits_.keptFiles), ec);
  // Goes from the oldest down so that no file lands on one still to be moved. With three kept, .3
  // is removed, .2 becomes .3, .1 becomes .2, and the current file becomes .1. Gaps only set the
  // ignored error code.
  for (int i = limits_.keptFiles - 1; i >= 1; --i)
    std::filesystem::rename(base + "." + std::to_string(i), base + "." + std::to_string(i + 1), ec);
  if (limits_.keptFiles > 0) {
    std::filesystem::rename(base, base + ".1", ec);
  } else {
    std::filesystem::remove(base, ec);
  }
}

void LocalEventLog::flush() {
  if (!enabled_ || pending_.empty()) return;
  // Without a folder (a run that keeps nothing) or once the folder failed, the lines go.
  if (failed_ || folder_.empty()) {
    pending_.clear();
    return;
  }
  if (!open()) {
    pending_.clear();
    return;
  }
  // With a limit of 1048576 bytes, 1048000 written and 600 pending make 1048600, so the file is
  // rotated first. An empty file is not rotated: a batch above the limit goes into it whole.
  if (written_ > 0 && written_ + pending_.size() > limits_.maxBytes) {
    rotate();
    if (!open()) {
      pending_.clear();
      return;
    }
  }
  const std::size_t n = std::fwrite(pending_.data(), 1, pending_.size(), out_);
  const bool ok = n == pending_.size() && std::fflush(out_) == 0;
  written_ += n;
  pending_.clear();
  if (!ok) {
    log::warning("The analytics log cannot be written in {}: the game plays on without it", folder_.string());
    failed_ = true;
    std::fclose(out_);
    out_ = nullptr;
  }
}

}  // namespace dh::game
