#pragma once
// Named colour properties of what an object draws ("_Color", "_RimColor", "_UnderlayColor").
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/part.hpp"

namespace dh {

class Material : public PartOf<Material> {
 public:
  std::string name;
  // Few properties per material: a flat list beats a map here.
  std::vector<std::pair<std::string, glm::vec4>> colors;

  [[nodiscard]] bool hasProperty(std::string_view property) const { return find(property) != nullptr; }
  // An absent property reads as opaque white.
  [[nodiscard]] glm::vec4 getColor(std::string_view property = "_Color") const {
    const glm::vec4* c = find(property);
    return c != nullptr ? *c : glm::vec4(1.0f);
  }
  void setColor(std::string_view property, const glm::vec4& value) {
    if (glm::vec4* c = find(property)) {
      *c = value;
      return;
    }
    colors.emplace_back(std::string(property), value);
  }
  void setColor(const glm::vec4& value) { setColor("_Color", value); }

 private:
  [[nodiscard]] const glm::vec4* find(std::string_view property) const {
    for (const auto& [key, value] : colors)
      if (key == property) return &value;
    return nullptr;
  }
  [[nodiscard]] glm::vec4* find(std::string_view property) {
    return const_cast<glm::vec4*>(std::as_const(*this).find(property));
  }
};

}  // namespace dh
