/*
 * Holds a bare, unowned pointer to the statistics service in use, null until setCurrent() gives
 * one.
 */
#include "game/analytics/game_analytics_service.hpp"

namespace dh::game {

namespace {
GameAnalyticsService* currentService = nullptr;
}

GameAnalyticsService* GameAnalyticsService::current() {
  return currentService;
}

void GameAnalyticsService::setCurrent(GameAnalyticsService* service) {
  currentService = service;
}

}  // namespace dh::game
