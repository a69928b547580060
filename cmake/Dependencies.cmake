# Every dependency comes from a Debian package (scripts/setup installs them). Imported targets are
# wrapped here so that modules link names of ours.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(box2d REQUIRED)
find_package(TBB REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)

# Recast/Detour ship no CMake config on Debian.
add_library(dh_ext_recast INTERFACE)
target_include_directories(dh_ext_recast SYSTEM INTERFACE /usr/include/recastnavigation)
target_link_libraries(dh_ext_recast INTERFACE Recast Detour DetourCrowd)

# stb is header-only; the implementation is compiled once in engine/render.
add_library(dh_ext_stb INTERFACE)
target_include_directories(dh_ext_stb SYSTEM INTERFACE /usr/include/stb)
