#pragma once
// Animator parameters by name or by hashed id. Which animation plays is the renderer's business; the
// game only sets parameters and triggers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/part.hpp"

namespace dh {

class Animator : public PartOf<Animator> {
 public:
  enum class ParameterType { floatValue, intValue, boolValue, trigger };
  struct Parameter {
    int id = 0;
    std::string name;
    ParameterType type = ParameterType::floatValue;
    float floatValue = 0.0f;
    int intValue = 0;
    bool boolValue = false;  // also a trigger that is set and not yet consumed
  };

  // Stable hash of a parameter name (FNV-1a, 32 bits), so that ids can be computed once and stored.
  [[nodiscard]] static int stringToHash(std::string_view name);

  std::string controller;  // name of the animation set the renderer plays
  float speed = 1.0f;
  std::vector<Parameter> parameters;

  // Setting a parameter that was not declared adds it (scenes declare only the ones they set up).
  void setFloat(std::string_view name, float value) { setFloat(stringToHash(name), value, name); }
  void setFloat(int id, float value) { setFloat(id, value, {}); }
  void setInt(std::string_view name, int value) { setInt(stringToHash(name), value, name); }
  void setInt(int id, int value) { setInt(id, value, {}); }
  void setBool(std::string_view name, bool value) { setBool(stringToHash(name), value, name); }
  void setBool(int id, bool value) { setBool(id, value, {}); }
  void setTrigger(std::string_view name) { setTrigger(stringToHash(name), name); }
  void setTrigger(int id) { setTrigger(id, {}); }
  void resetTrigger(std::string_view name) { resetTrigger(stringToHash(name)); }
  void resetTrigger(int id);

  [[nodiscard]] float getFloat(std::string_view name) const { return getFloat(stringToHash(name)); }
  [[nodiscard]] float getFloat(int id) const;
  [[nodiscard]] int getInt(std::string_view name) const { return getInt(stringToHash(name)); }
  [[nodiscard]] int getInt(int id) const;
  [[nodiscard]] bool getBool(std::string_view name) const { return getBool(stringToHash(name)); }
  [[nodiscard]] bool getBool(int id) const;
  // Whether a trigger is set and not yet consumed.
  [[nodiscard]] bool isTriggerSet(std::string_view name) const { return getBool(stringToHash(name)); }
  // The consumer (renderer, or the headless runtime at the end of the frame) takes the trigger.
  [[nodiscard]] bool consumeTrigger(int id);
  void consumeAllTriggers();

  [[nodiscard]] const Parameter* find(int id) const;

 private:
  Parameter& at(int id, std::string_view name, ParameterType type);
  void setFloat(int id, float value, std::string_view name) {
    at(id, name, ParameterType::floatValue).floatValue = value;
  }
  void setInt(int id, int value, std::string_view name) {
    at(id, name, ParameterType::intValue).intValue = value;
  }
  void setBool(int id, bool value, std::string_view name) {
    at(id, name, ParameterType::boolValue).boolValue = value;
  }
  void setTrigger(int id, std::string_view name) { at(id, name, ParameterType::trigger).boolValue = true; }
};

}  // namespace dh
