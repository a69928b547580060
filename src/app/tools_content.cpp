#include "app/commands.hpp"

namespace dh::app {

void addContentTools(CLI::App& /*tools*/) {}

}  // namespace dh::app
