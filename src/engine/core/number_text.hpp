#pragma once
// Number and date texts exactly as the game writes and reads them: on screen (in the device's
// culture) and in saved texts (mostly in the invariant culture). docs/number_text.md explains
// which platform behaviour each function reproduces.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/culture.hpp"
#include "engine/core/date_time.hpp"

namespace dh {

// General format with `significantDigits` digits ("G1", "G2", "G3", ...): the value is rounded to
// that many significant digits (halves away from zero, after a first rounding to the 15 digits a
// double is shown with) and written plainly when its decimal exponent e satisfies
// -5 < e < significantDigits, else as d.ddE+XX ("1E+03", "1.2E-05"). 0 or less means formatRoundTrip.
[[nodiscard]] std::string formatGeneral(double value, int significantDigits,
                                        const Culture& c = Culture::current());
// The default text of a double: the shortest digits that read back as the same value, in exponent
// form when the exponent is 17 or more or -5 or less ("1E+17", "1E-05"); "-0" keeps its sign.
[[nodiscard]] std::string formatRoundTrip(double value, const Culture& c = Culture::current());
// The default text of a float: as for doubles, with the float's shortest digits and exponent form
// from 9 on ("1E+09", "123456790", "5.04E+10").
[[nodiscard]] std::string formatRoundTrip(float value, const Culture& c = Culture::current());
// The older platform's default float text: at most 7 significant digits (halves away from zero),
// exponent form from 7 on ("1.234568E+07"). The boat experience is saved in this form.
[[nodiscard]] std::string formatFloatG7(float value, const Culture& c = Culture::invariant());
// "F0": rounded to an integer, halves away from zero; a negative value that rounds to 0 gives "-0".
[[nodiscard]] std::string formatFixed0(double value, const Culture& c = Culture::current());
// "d2": at least two digits ("05", "123", "-05").
[[nodiscard]] std::string formatD2(long long value);

// Nearest integer, halves to the even one; -0.5 gives -0.
[[nodiscard]] double roundHalfEven(double v);
[[nodiscard]] float roundHalfEven(float v);
// Nearest int, halves to even; saturates outside the int range, NaN gives 0.
[[nodiscard]] int roundToInt(float v);

// Number texts as the platform's parser accepts them: white space around, an optional sign, digits
// with the culture's decimal separator, an optional exponent; "∞", "-∞", "NaN", "Infinity" (any
// case). Thousands separators are refused (they would silently change the value of a text written
// in another culture). Out of range gives ±∞ or ±0, as IEEE rounding says. nullopt for anything else.
[[nodiscard]] std::optional<double> parseDouble(std::string_view text, const Culture& c = Culture::current());
[[nodiscard]] std::optional<float> parseFloat(std::string_view text, const Culture& c = Culture::current());
// Whole numbers: white space around, an optional sign, digits. nullopt when out of range.
[[nodiscard]] std::optional<std::int32_t> parseInt(std::string_view text,
                                                   const Culture& c = Culture::invariant());
[[nodiscard]] std::optional<std::int64_t> parseInt64(std::string_view text,
                                                     const Culture& c = Culture::invariant());

// The invariant culture's general date form: "MM/dd/yyyy HH:mm:ss" (24-hour).
[[nodiscard]] std::string formatGeneralDate(const DateTime& t);
// Reads exactly that form (kind unspecified); nullopt for anything else or an impossible date.
[[nodiscard]] std::optional<DateTime> parseGeneralDate(std::string_view text);

}  // namespace dh
