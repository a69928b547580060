#include "engine/ui/canvas.hpp"
#include "engine/ui/camera.hpp"
