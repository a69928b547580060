// What every subcommand shares: the options of the whole program, its exit status and its folders.
#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/commands.hpp"

namespace dh::app {

// The status lives in a function-local static: it starts at 0, commands write it through the
// returned reference, and a value stays until something overwrites it, even across several
// commands in one process.
int& exitCode() {
  static int code = 0;
  return code;
}

GlobalOptions& globalOptions() {
  static GlobalOptions options;
  return options;
}

namespace {

// main.cpp may put a space before "-inf" or "-.5" to keep them values; the checks see the typed text.
std::string_view typed(const std::string& text) {
  // The view points into `text`, so it must not be used once that string has changed.
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}

// Takes at most one sign, then digits alone: "-12" passes with allowSign, while "", "-" and "1.5"
// fail. Size is not judged here; overflow shows up in the callers' from_chars.
bool plainDecimal(std::string_view t, bool allowSign) {
  if (allowSign && !t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

CLI::Validator wholeNumber(std::string option, long long lo, long long hi, std::string range) {
  if (range.empty()) range = fmt::format("a whole number from {} to {}", lo, hi);
  // The lambda captures copies, because the validator runs long after this function has returned.
  return CLI::Validator(
      [option, lo, hi, range](std::string& text) -> std::string {
        const std::string_view t = typed(text);
        // std::from_chars accepts a leading minus but not a plus, so "+7" is parsed as "7".
        const std::string_view digits = t.starts_with('+') ? t.substr(1) : t;
        long long v = 0;
        bool ok = plainDecimal(t, true);
        if (ok) {
          const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
          // A number too big for long long comes back as an error code rather than a wrapped
          // value, so it gets the same message as one outside [lo, hi].
          ok = ec == std::errc() && end == digits.data() + digits.size() && v >= lo && v <= hi;
        }
        if (!ok)
          throw UsageError(fmt::format("{} must be {}, not \"{}\"", option, range, t));
        // `digits` looks into `text`, so a new string is built before the old one is replaced. The
        // option then holds " -5" as "-5" and "+7" as "7".
        text = std::string(digits);
        return {};
      },
      "", "");
}

CLI::Validator seedNumber(std::string option) {
  return CLI::Validator(
      [option](std::string& text) -> std::string {
        const std::string_view t = typed(text);
        std::uint64_t v = 0;
        // Seeds may use all 64 bits, hence the unsigned type, and any sign is refused, "+1"
        // included.
        bool ok = plainDecimal(t, false);
        if (ok) {
          const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
          ok = ec == std::errc() && end == t.data() + t.size();
        }
        if (!ok)
          throw UsageError(fmt::format("{} must be a whole number from 0 to {}, not \"{}\"", option,
                                       std::numeric_limits<std::uint64_t>::max(), t));
        return {};
      },
      "", "");
}

CLI::Validator finiteNumber(std::string option, double lo, double hi, std::string range) {
  return CLI::Validator(
      [option, lo, hi, range](std::string& text) -> std::string {
        const std::string_view t = typed(text);
        // Decimal digits with an optional sign, point and exponent: no hex, no "inf", no "nan".
        bool digit = false, ok = !t.empty();
        // Checks the characters, not their structure: "1e-5" passes and "1-5" fails, as a sign may
        // stand only first or right after an e. "1.2.3" gets through here but is refused below,
        // because from_chars stops at the second point.
        for (std::size_t i = 0; i < t.size() && ok; ++i) {
          const char c = t[i];
          if (c >= '0' && c <= '9')
            digit = true;
          else if (c == '-' || c == '+')
            ok = i == 0 || t[i - 1] == 'e' || t[i - 1] == 'E';
          else
            ok = c == '.' || c == 'e' || c == 'E';
        }
        double v = 0.0;
        if (ok && digit) {
          const char* first = t.data() + (t.starts_with('+') ? 1 : 0);
          const auto [end, ec] = std::from_chars(first, t.data() + t.size(), v);
          ok = ec == std::errc() && end == t.data() + t.size() && std::isfinite(v) && v >= lo && v <= hi;
        } else {
          ok = false;
        }
        if (!ok) throw UsageError(fmt::format("{} must be {}, not \"{}\"", option, range, t));
        return {};
      },
      "", "");
}

CLI::Validator nonEmptyPath(std::string option) {
  return CLI::Validator(
      [option](std::string& text) -> std::string {
        if (text.empty()) throw UsageError(option + " is empty: give a path");
        return {};
      },
      "", "");
}

// A variable that is set but empty counts as unset. With no option and neither variable, the store
// goes to .deephaul in the current folder, so it then depends on where the program was started.
std::filesystem::path dataDirectory() {
  if (!globalOptions().dataDir.empty()) return globalOptions().dataDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return std::filesystem::path(xdg) / "deephaul";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "deephaul";
  return std::filesystem::current_path() / ".deephaul";
}

std::filesystem::path contentDirectory() {
  if (const char* env = std::getenv("DEEPHAUL_CONTENT"); env != nullptr && *env != '\0') return env;
  return DEEPHAUL_CONTENT_DIR;
}

std::filesystem::path artDirectory() {
  if (const char* env = std::getenv("DEEPHAUL_ART"); env != nullptr && *env != '\0') return env;
  return DEEPHAUL_ART_DIR;
}

void checkGameContent(const std::filesystem::path& content) {
  // With an error code passed in, the file checks return false instead of throwing
  // filesystem_error, so an unreadable path also ends as a UsageError.
  std::error_code ec;
  if (!std::filesystem::is_directory(content, ec)) throw UsageError("no content folder at " + content.string());
  if (!std::filesystem::exists(content / "boot.json", ec))
    throw UsageError((content / "boot.json").string() + " is missing: the game starts from it");
}

}  // namespace dh::app
