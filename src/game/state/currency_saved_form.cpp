/*
 * Converts a currency dictionary to its saved JSON text and back. Writing walks the dictionary
 * once and appends a type number and a record for each entry. Reading checks the outer shape
 * first, then rebuilds the entries in index order through readRecord, so the caller gets a whole
 * dictionary or an exception, not a half-read one.
 */
#include "game/state/currency_saved_form.hpp"

#include <fmt/format.h>

#include "game/state/saved_json.hpp"

namespace dh::game {

namespace sj = saved_json;

std::string writeCurrencyDictionary(const CurrencyDictionary& dictionary) {
  sj::Json keys = sj::Json::array();
  sj::Json values = sj::Json::array();
  dictionary.forEach([&](Currency::Type type, const CurrencyData& data) {
    // Types are saved by number, so renumbering the enumerators would change what existing saves
    // mean.
    keys.push_back(static_cast<std::int32_t>(type));
    sj::Json record = sj::Json::object();
    record["name"] = data.name;
    record["icon"] = data.icon;
    record["value"] = sj::fromFloat(data.value);
    record["primary"] = data.primary;
    record["special"] = data.special;
    record["forceShow"] = data.forceShow;
    values.push_back(std::move(record));
  });
  sj::Json inner = sj::Json::object();
  inner["keyData"] = std::move(keys);
  inner["valueData"] = std::move(values);
  sj::Json wrapper = sj::Json::object();
  wrapper["dictionary"] = std::move(inner);
  return sj::write(wrapper);
}

namespace {

// Members a record lacks keep the record's defaults, as the engine's reader always did.
CurrencyData readRecord(const sj::Json& json, std::size_t index) {
  // The path goes into the error text: a bad name in the third record is reported at
  // dictionary.valueData[2].name.
  const std::string at = fmt::format("dictionary.valueData[{}]", index);
  if (!json.is_object()) throw sj::FormError(at + ": expected an object");
  CurrencyData data;
  if (auto it = json.find("name"); it != json.end()) data.name = sj::toString(*it, at + ".name");
  // A null icon is treated like a missing one; a null in the other members goes to the converter
  // instead.
  if (auto it = json.find("icon"); it != json.end() && !it->is_null())
    data.icon = sj::toString(*it, at + ".icon");
  if (auto it = json.find("value"); it != json.end()) data.value = sj::toFloat(*it, at + ".value");
  if (auto it = json.find("primary"); it != json.end()) data.primary = sj::toBool(*it, at + ".primary");
  if (auto it = json.find("special"); it != json.end()) data.special = sj::toBool(*it, at + ".special");
  if (auto it = json.find("forceShow"); it != json.end()) data.forceShow = sj::toBool(*it, at + ".forceShow");
  return data;
}

}  // namespace

CurrencyDictionary readCurrencyDictionary(std::string_view text) {
  const sj::Json root = sj::parse(text);
  const sj::Json& inner = sj::member(root, "dictionary");
  const sj::Json& keys = sj::member(inner, "keyData");
  const sj::Json& values = sj::member(inner, "valueData");
  if (!keys.is_array()) throw sj::FormError("dictionary.keyData: expected an array");
  if (!values.is_array()) throw sj::FormError("dictionary.valueData: expected an array");
  CurrencyDictionary dictionary;
  // With three keys and two records, only pairs 0 and 1 are read and the third key is ignored
  // without an error.
  const std::size_t pairs = std::min(keys.size(), values.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto type = sj::toEnum<Currency::Type>(keys[i], fmt::format("dictionary.keyData[{}]", i));
    dictionary.set(type, readRecord(values[i], i));
  }
  return dictionary;
}

}  // namespace dh::game
