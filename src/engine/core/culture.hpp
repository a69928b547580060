#pragma once
// The number culture: which characters separate decimals and thousands in number texts. Texts that
// the player sees and a few saved texts use the device's culture; most saved texts use the
// invariant one.
#include <optional>
#include <string>
#include <string_view>

namespace dh {

struct Culture {
  std::string name;  // "" for invariant, e.g. "de-DE"
  char decimalSeparator = '.';
  char groupSeparator = ',';  // a plain space where the culture uses a no-break space

  [[nodiscard]] static const Culture& invariant();
  // The override when one was set, else the culture of LC_ALL, LC_NUMERIC or LANG (the first that
  // is set and not empty): "de_DE.UTF-8" gives de-DE. "C", "POSIX", an unset environment and a
  // locale we do not know give the invariant culture. The environment is read once, at the first
  // call, and again only on refresh(): number texts are written every frame.
  [[nodiscard]] static const Culture& current();
  // The --culture option. Throws std::invalid_argument for a name that named() does not know.
  static void setCurrent(std::string_view name);
  // Drops the override: current() follows the environment again, read anew.
  static void resetCurrent();
  // Reads the locale variables again, for whoever changed them.
  static void refresh();
  // A known culture by name ("de-DE", "de_DE", case-insensitive); a bare language ("de") keeps its
  // neutral name with the language's main separators, and so does a region we do not list
  // ("de-LU"). "" and "invariant" give the invariant culture.
  [[nodiscard]] static std::optional<Culture> named(std::string_view name);
  // The culture a POSIX locale string stands for ("de_DE.UTF-8@euro"); invariant for "C", "POSIX"
  // and anything unknown.
  [[nodiscard]] static Culture fromLocale(std::string_view locale);
};

}  // namespace dh
