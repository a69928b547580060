#pragma once
// Everything a system's file needs from the entity framework.
#include "ecs/entity.hpp"
#include "ecs/filter.hpp"
#include "ecs/global_components.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/globals.hpp"
#include "ecs/provider.hpp"
#include "ecs/system.hpp"
#include "ecs/system_registry.hpp"
#include "ecs/text_form.hpp"
#include "ecs/world.hpp"
