#pragma once
// The advertising model's records: ad buttons, the request and error data carried by the ad
// events, the queue of rewarded requests in progress, and the banner's layout components.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ecs/entity.hpp"
#include "ecs/global_event.hpp"

namespace dh {
class SceneObject;
namespace ui {
struct Button;
class Widget;
}  // namespace ui
}  // namespace dh

namespace dh::game {

struct AdvertisingButtonComponent {
  std::string Placement;
  bool Rewarded = false;                  // a rewarded ad rather than an interstitial
  ui::Button* Button = nullptr;           // its own object's button when empty
  SceneObject* MeshButton = nullptr;      // a clickable scene object, used when there is no button
  std::vector<std::function<void()>> OnSuccess;  // run when this button's rewarded ad completed
};

struct AdvertisingButtonInitializedMarker {};

struct AdvertisingData {
  std::int32_t entityId = -1;  // the requesting button's entity (its index)
  std::string placement;
  friend bool operator==(const AdvertisingData&, const AdvertisingData&) = default;
};

// "EntityId:{0} Placement:{1}"
[[nodiscard]] std::string ToString(const AdvertisingData& data);
// The saved form: {"entityId": ..., "placement": ...}.
[[nodiscard]] std::string ToJson(const AdvertisingData& data);
[[nodiscard]] AdvertisingData AdvertisingDataFromJson(std::string_view text);

struct AdServiceError {
  std::string code;
  friend bool operator==(const AdServiceError&, const AdServiceError&) = default;
};

struct ErrorData {
  AdServiceError adServiceError;
  std::int32_t entityId = -1;
  friend bool operator==(const ErrorData&, const ErrorData&) = default;
};

// "EntityId:{0} Error:{1}  " (two trailing spaces).
[[nodiscard]] std::string ToString(const ErrorData& data);

[[nodiscard]] inline std::int32_t adEntityId(ecs::Entity e) { return static_cast<std::int32_t>(e.index); }

class AdvertisingEvent : public ecs::GlobalEvent<AdvertisingData> {
 public:
  using ecs::GlobalEvent<AdvertisingData>::GlobalEvent;
  [[nodiscard]] std::string toText(const AdvertisingData& value) const override { return ToString(value); }
  [[nodiscard]] AdvertisingData fromText(std::string_view text) const override {
    return AdvertisingDataFromJson(text);
  }
};

class AdServiceErrorEvent : public ecs::GlobalEvent<ErrorData> {
 public:
  using ecs::GlobalEvent<ErrorData>::GlobalEvent;
  [[nodiscard]] std::string toText(const ErrorData& value) const override { return ToString(value); }
  [[nodiscard]] ErrorData fromText(std::string_view) const override { throw ecs::NotImplementedError(); }
};

// One entity: the rewarded requests in progress, and the time scale kept while an ad runs.
struct AdvertisingDataKeeper {
  std::deque<AdvertisingData> dataQueue;
  float timeScale = 0.0f;  // 0: nothing kept (restoring then gives 1)
};

enum class BannerSize { BANNER = 0, LARGE = 1, RECTANGLE = 2, SMART = 3, CUSTOM = 4 };

struct BannerAdComponent {
  ui::Widget* transform = nullptr;  // the banner's rectangle
  float bannerHeightInReferenceResolution = 0.0f;
  BannerSize bannerSizeProvider = BannerSize::BANNER;
};

struct BannerAdAffectedComponent {
  ui::Widget* transform = nullptr;  // its own object's widget when empty
  float defaultYPosition = 0.0f;    // recorded the first frame the system sees it
};

struct BannerAdInitializedMarker {};

// An element the banner would cover: the pacer lifts it by the banner's height once, at its start,
// when the banner experiment is on.
struct ElemUnderBannerComponent {
  ui::Widget* transform = nullptr;  // its own object's widget when empty
};

}  // namespace dh::game
