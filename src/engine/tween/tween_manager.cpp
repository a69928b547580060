#include "engine/tween/tween_manager.hpp"
#include "engine/tween/easing.hpp"
