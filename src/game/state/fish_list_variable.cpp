#include "game/state/fish_list_variable.hpp"

#include "game/fish/fish_saved_form.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

namespace sj = saved_json;

FishListVariable::FishListVariable(std::string name, std::string_view identifier, bool saved)
    : ecs::GlobalVariable<FishList>(std::move(name), identifier, FishList{}, saved) {}

std::string FishListVariable::toText(const FishList& value) const {
  sj::Json list = sj::Json::array();
  for (const FishComponent& fish : value) list.push_back(fishToJson(fish));
  sj::Json wrapper = sj::Json::object();
  wrapper["list"] = std::move(list);
  return sj::write(wrapper);
}

FishList FishListVariable::fromText(std::string_view text) const {
  const sj::Json root = sj::parse(text);
  const sj::Json& list = sj::member(root, "list");
  if (!list.is_array()) throw sj::FormError("list: expected an array");
  FishList out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back(fishFromJson(list[i], "list[" + std::to_string(i) + "]"));
  return out;
}

std::string FishListVariable::logText() const {
  std::string out;
  for (const FishComponent& fish : value()) {
    if (!out.empty()) out += ',';
    out += sj::write(fishToJson(fish));
  }
  return out;
}

}  // namespace dh::game
