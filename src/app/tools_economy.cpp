#include "app/commands.hpp"

namespace dh::app {

void addEconomyTools(CLI::App& /*tools*/) {}

}  // namespace dh::app
