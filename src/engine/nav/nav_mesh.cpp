/*
 * Turns a sea rectangle with obstacles into a tiled Detour mesh and answers path and nearest-point
 * questions on it. build() makes all tiles in parallel and swaps the finished mesh in last, while
 * rebuildArea() replaces only the tiles a change can reach. Both raise the version, by which
 * crowds and queries notice that what they hold is out of date. A path search snaps both ends to
 * the mesh, finds a corridor of polygons and then pulls it straight into corners. The y of a 2D
 * point is the z of the world throughout.
 */
#include "engine/nav/nav_mesh.hpp"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <glm/geometric.hpp>
#include <stdexcept>

#include "engine/nav/detail/nav_mesh_impl.hpp"

namespace dh::nav {

namespace {

// Length of the corridor buffer, which sits on the stack of findPath(). A longer corridor is cut
// here and then counts as partial, because its last polygon is not the goal's.
constexpr int kMaxPathPolys = 4096;
constexpr int kMaxCorners = 512;
// Search nodes a query may open, which bounds both its memory and how far a single search can
// spread.
constexpr int kQueryNodes = 8192;
constexpr float kCellHeight = 0.2f;
// Detour's filter skips a polygon whose flags are all zero, so each polygon needs some bit set to
// be found at all.
constexpr unsigned short kWaterFlag = 1;
constexpr int kCircleSegments = 24;

// Frees what a build made on every way out of it.
struct BuildScratch {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* compact = rcAllocCompactHeightfield();
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* polys = rcAllocPolyMesh();
  ~BuildScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
  }
};

void fail(const char* stage) {
  throw std::runtime_error(fmt::format("navigation mesh: {} failed", stage));
}

void checkInput(const SeaInput& input, const NavSettings& settings) {
  // Negated comparisons, here and below, so that NaN counts as bad input.
  if (!(input.max.x > input.min.x && input.max.y > input.min.y)) {
    throw std::invalid_argument("navigation mesh: the sea rectangle is empty");
  }
  if (!(settings.agentRadius >= 0.0f))
    throw std::invalid_argument("navigation mesh: agent radius is negative");
  if (!(settings.cellSize > 0.0f)) throw std::invalid_argument("navigation mesh: cell size must be positive");
  // A sea 20000 units long has 40000 cells at a cell size of 0.5 and passes; at 0.25 it would have
  // 80000 and is refused.
  float cells = std::max(input.max.x - input.min.x, input.max.y - input.min.y) / settings.cellSize;
  // Polygon vertices are stored as 16-bit cell coordinates.
  if (cells > 60000.0f)
    throw std::invalid_argument("navigation mesh: the sea is too large for the cell size");
  for (std::size_t i = 0; i < input.obstacles.size(); ++i) {
    const Obstacle& o = input.obstacles[i];
    bool ok = std::visit(
        [](const auto& shape) {
          using T = std::decay_t<decltype(shape)>;
          if constexpr (std::is_same_v<T, CircleObstacle>)
            return shape.radius > 0.0f;
          else if constexpr (std::is_same_v<T, BoxObstacle>)
            return shape.halfExtents.x > 0.0f && shape.halfExtents.y > 0.0f;
          else
            return shape.points.size() >= 3;
        },
        o);
    if (!ok) throw std::invalid_argument(fmt::format("navigation mesh: obstacle {} has no area", i));
  }
}

void markPolygon(rcContext& ctx, const std::vector<glm::vec2>& points, float height,
                 rcCompactHeightfield& chf) {
  std::vector<float> verts;
  verts.reserve(points.size() * 3);
  // The marked volume reaches 2 units above and below the surface, ten cell heights each way, so
  // rounding the surface to a cell cannot move it out.
  for (glm::vec2 p : points) verts.insert(verts.end(), {p.x, height, p.y});
  rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(points.size()), height - 2.0f, height + 2.0f,
                       RC_NULL_AREA, chf);
}

void markObstacle(rcContext& ctx, const Obstacle& obstacle, float height, rcCompactHeightfield& chf) {
  if (const auto* circle = std::get_if<CircleObstacle>(&obstacle)) {
    // Recast measures a cylinder up from its base, so starting 2 below with a height of 4 covers
    // the same range as the polygons.
    std::array<float, 3> bottom{circle->center.x, height - 2.0f, circle->center.y};
    rcMarkCylinderArea(&ctx, bottom.data(), circle->radius, 4.0f, RC_NULL_AREA, chf);
  } else if (const auto* box = std::get_if<BoxObstacle>(&obstacle)) {
    // The box's own axes after turning by its angle. At angle 0 with half extents (3, 1) the
    // corners lie at (-3, -1), (3, -1), (3, 1) and (-3, 1) from the centre, in order round the
    // outline.
    glm::vec2 ax(std::cos(box->angle), std::sin(box->angle));
    glm::vec2 ay(-ax.y, ax.x);
    glm::vec2 hx = ax * box->halfExtents.x, hy = ay * box->halfExtents.y;
    markPolygon(ctx,
                {box->center - hx - hy, box->center + hx - hy, box->center + hx + hy, box->center - hx + hy},
                height, chf);
  } else {
    markPolygon(ctx, std::get<PolygonObstacle>(obstacle).points, height, chf);
  }
}

}  // namespace

float NavPath::length() const {
  float sum = 0.0f;
  // Starts at 1, so a path with no corner or a single one has length 0.
  for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

NavMesh::Impl::~Impl() {
  reset();
}

// The query goes first because it points into the mesh. Input, settings and version stay, as a
// later build still needs them.
void NavMesh::Impl::reset() {
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
  query = nullptr;
  mesh = nullptr;
  polygons = 0;
}

float NavMesh::Impl::searchRadius() const {
  // Erosion holds the mesh an agent radius off the coast, so the reach must be larger than that to
  // find water from a point on the shore. Radius 2 and cell size 0.5 give 4 + 1 + 1 = 6.
  return settings.agentRadius * 2.0f + settings.cellSize * 2.0f + 1.0f;
}

// Snaps a point to the mesh. On false `ref` is 0 and `onMesh` is untouched.
bool NavMesh::Impl::nearest(const glm::vec3& point, dtPolyRef& ref, glm::vec3& onMesh, dtNavMeshQuery* q) const {
  ref = 0;
  dtNavMeshQuery* const use = q != nullptr ? q : query;
  if (!use) return false;
  float r = searchRadius();
  // Half sizes of the search box. The height is generous, so a point somewhat above or below the
  // surface still finds it.
  const float extents[3] = {r, 10.0f, r};
  float out[3];
  // Detour reports success even when no polygon meets the box; only the zero reference tells.
  if (dtStatusFailed(use->findNearestPoly(&point.x, extents, &filter, &ref, out)) || ref == 0) return false;
  // Detour takes any polygon whose bounds meet the box, and a large one's nearest point can lie far
  // beyond it (the middle of an island inside a wide bay): that is no water near.
  if (glm::length(glm::vec2(out[0] - point.x, out[2] - point.z)) > r) {
    ref = 0;
    return false;
  }
  onMesh = {out[0], out[1], out[2]};
  return true;
}

void NavMesh::Impl::findPath(const glm::vec3& from, const glm::vec3& to, NavPath& out, dtNavMeshQuery* q) const {
  dtNavMeshQuery* const use = q != nullptr ? q : query;
  // Set up front so that each early return leaves an empty, invalid path. Clearing keeps the
  // vector's memory for a caller that reuses `out`.
  out.status = PathStatus::invalid;
  out.corners.clear();
  dtPolyRef startRef, endRef;
  glm::vec3 start, end;
  // Without a mesh `use` is null and nearest() answers false, so the search below never runs on a
  // null query.
  if (!nearest(from, startRef, start, use) || !nearest(to, endRef, end, use)) return;
  std::array<dtPolyRef, kMaxPathPolys> polys;
  int polyCount = 0;
  dtStatus status =
      use->findPath(startRef, endRef, &start.x, &end.x, &filter, polys.data(), &polyCount, kMaxPathPolys);
  if (dtStatusFailed(status) || polyCount == 0) return;
  // Detour flags a goal it could not reach; the second test also catches a corridor that stops
  // short of the goal's polygon.
  bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[polyCount - 1] != endRef;
  if (partial) {
    // Head for the point of the last reachable polygon nearest to the goal.
    float closest[3];
    if (dtStatusFailed(use->closestPointOnPoly(polys[polyCount - 1], &end.x, closest, nullptr))) return;
    end = {closest[0], closest[1], closest[2]};
  }
  std::array<float, kMaxCorners * 3> corners;
  int cornerCount = 0;
  if (dtStatusFailed(use->findStraightPath(&start.x, &end.x, polys.data(), polyCount, corners.data(),
                                             nullptr, nullptr, &cornerCount, kMaxCorners))) {
    return;
  }
  out.corners.reserve(static_cast<std::size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i)
    out.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  // A goal snapped far onto the mesh (inside an island, beyond the coast) is not reached.
  glm::vec2 miss(to.x - end.x, to.z - end.z);
  // Measured from the goal as asked, not the snapped one. Radius 2 and cell size 0.5 allow 2.75
  // units, which lets a goal right at the coast count as reached although the mesh ends about a
  // radius before it.
  bool reachesGoal = glm::length(miss) <= settings.agentRadius + settings.cellSize * 1.5f;
  out.status = partial || !reachesGoal ? PathStatus::partial : PathStatus::complete;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

namespace {

// Cells along one side of a tile, border not counted: 64 units at a cell size of 0.5.
constexpr int kTileCells = 128;

// One tile of the mesh: Recast data of its cells plus a border wide enough that erosion and regions
// see the obstacles of the neighbouring tiles. Returns Detour tile data (owned by the caller), or
// nullptr for a tile without water.
unsigned char* buildTile(const SeaInput& input, const rcConfig& base, int tx, int tz, int& dataSize) {
  // Logging and timers are off. Each tile has its own context because tiles are built on several
  // threads at once.
  rcContext ctx(false);
  rcConfig cfg = base;
  // With radius 2 and cell size 0.5 the radius is 4 cells, the border 7 and the grid 128 + 14 =
  // 142 cells a side.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.tileSize = kTileCells;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  float tileWidth = static_cast<float>(kTileCells) * cfg.cs;
  // The bounds grow by the border on each side. In the example above, tile 1 of a sea starting at
  // 0 runs from 60.5 to 131.5, which is exactly 142 cells of 0.5.
  cfg.bmin[0] =
      base.bmin[0] + static_cast<float>(tx) * tileWidth - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[2] =
      base.bmin[2] + static_cast<float>(tz) * tileWidth - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] =
      base.bmin[0] + static_cast<float>(tx + 1) * tileWidth + static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[2] =
      base.bmin[2] + static_cast<float>(tz + 1) * tileWidth + static_cast<float>(cfg.borderSize) * cfg.cs;
  float y = input.height;

  BuildScratch b;
  if (!rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    fail("heightfield");
  }
  // The whole sea as two flat triangles, given to every tile; Recast clips them to the tile's
  // bounds.
  const float surface[12] = {input.min.x, y, input.min.y, input.min.x, y, input.max.y,
                             input.max.x, y, input.max.y, input.max.x, y, input.min.y};
  const int triangles[6] = {0, 1, 2, 0, 2, 3};
  // Marked walkable directly, so no slope test decides about the surface.
  const unsigned char areas[2] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
  if (!rcRasterizeTriangles(&ctx, surface, 4, triangles, areas, 2, *b.solid, cfg.walkableClimb))
    fail("rasterising");
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.compact)) {
    fail("compacting");
  }
  if (b.compact->spanCount == 0) return nullptr;
  // Must come before the erosion, which widens the marked areas by the agent radius. Marked later,
  // obstacles would let an agent's side overlap them.
  for (const Obstacle& obstacle : input.obstacles) markObstacle(ctx, obstacle, y, *b.compact);
  // Erosion treats the marked obstacles and the edge of the sea as walls.
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.compact)) fail("erosion");
  // The region step floods the water along these distances, so they have to exist first.
  if (!rcBuildDistanceField(&ctx, *b.compact)) fail("distance field");
  if (!rcBuildRegions(&ctx, *b.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    fail("regions");
  if (!rcBuildContours(&ctx, *b.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours))
    fail("contours");
  if (!rcBuildPolyMesh(&ctx, *b.contours, cfg.maxVertsPerPoly, *b.polys)) fail("polygons");
  // Happens when obstacles and erosion leave nothing of the tile's water.
  if (b.polys->npolys == 0) return nullptr;
  for (int i = 0; i < b.polys->npolys; ++i) b.polys->flags[i] = kWaterFlag;

  dtNavMeshCreateParams params{};
  params.verts = b.polys->verts;
  params.vertCount = b.polys->nverts;
  params.polys = b.polys->polys;
  params.polyAreas = b.polys->areas;
  params.polyFlags = b.polys->flags;
  params.polyCount = b.polys->npolys;
  params.nvp = b.polys->nvp;
  // No height detail: the sea is flat, and Detour then triangulates the polygons themselves.
  params.walkableHeight = 2.0f;
  // The radius after rounding up to whole cells, as the erosion used it.
  params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
  params.walkableClimb = 0.5f;
  // Detour calls the second tile axis y; here it runs along the world's z.
  params.tileX = tx;
  params.tileY = tz;
  // Recast has already taken the border off these bounds, so neighbouring tiles meet edge to edge.
  rcVcopy(params.bmin, b.polys->bmin);
  rcVcopy(params.bmax, b.polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The tree speeds up the box lookups behind nearest().
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) fail("mesh data");
  return data;
}

// The smallest number of bits that can number `count` things: 1 needs 0, 5 needs 3 and 8 needs 3
// as well.
int bitsFor(int count) {
  int bits = 0;
  while ((1 << bits) < count) ++bits;
  return bits;
}

rcConfig configFor(const SeaInput& input, const NavSettings& settings) {
  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = kCellHeight;
  cfg.walkableSlopeAngle = 45.0f;
  cfg.walkableHeight = static_cast<int>(std::ceil(2.0f / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(0.5f / cfg.ch));
  // Rounded up so that the mesh never comes closer to a coast than asked: radius 2 at cell size
  // 0.75 becomes 3 cells, or 2.25 units.
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(40.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Recast wants areas in cells, hence the division by the area of a cell. The 400 square units
  // below become 1600 cells at a cell size of 0.5.
  cfg.minRegionArea = static_cast<int>(std::ceil(settings.minIslandArea / (cfg.cs * cfg.cs)));
  cfg.mergeRegionArea = static_cast<int>(std::ceil(400.0f / (cfg.cs * cfg.cs)));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.bmin[0] = input.min.x;
  // One unit of room below and above keeps the flat surface inside the height range.
  cfg.bmin[1] = input.height - 1.0f;
  cfg.bmin[2] = input.min.y;
  cfg.bmax[0] = input.max.x;
  cfg.bmax[1] = input.height + 1.0f;
  cfg.bmax[2] = input.max.y;
  return cfg;
}

struct BuiltTile {
  int tx = 0;
  int tz = 0;
  // Null without an error means a tile with no water. The data belongs to this record until a mesh
  // takes it, and the pointer is then cleared.
  unsigned char* data = nullptr;
  int size = 0;
  std::exception_ptr error;
};

// Builds the listed tiles on all cores; the first failure is thrown after every tile's data is freed.
void buildTiles(const SeaInput& input, const rcConfig& cfg, std::vector<BuiltTile>& tiles) {
  // Each call writes only its own element, so no lock is needed. Errors are kept per tile because
  // an exception leaving the loop would make TBB cancel the tiles not yet started.
  tbb::parallel_for(0, static_cast<int>(tiles.size()), [&](int i) {
    BuiltTile& t = tiles[static_cast<std::size_t>(i)];
    try {
      t.data = buildTile(input, cfg, t.tx, t.tz, t.size);
    } catch (...) {
      t.error = std::current_exception();
    }
  });
  // Goes by position in the list, so with several failures the same one is reported whichever
  // thread failed first.
  for (const BuiltTile& t : tiles) {
    if (!t.error) continue;
    std::exception_ptr error = t.error;
    for (BuiltTile& u : tiles) {
      dtFree(u.data);
      u.data = nullptr;
    }
    std::rethrow_exception(error);
  }
}

// Obstacles are left out on purpose of the comparison's use: they may differ in a partial rebuild.
// The rectangle must match exactly, because the tile grid starts at its corner.
bool sameSea(const SeaInput& a, const SeaInput& b) {
  return a.min == b.min && a.max == b.max && a.height == b.height;
}


}  // namespace

// Works on local objects up to the swap at the end, so an error thrown before it leaves the
// previous mesh, input and version in place.
void NavMesh::build(const SeaInput& input, const NavSettings& settings) {
  checkInput(input, settings);
  rcConfig cfg = configFor(input, settings);
  int width = 0, height = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &width, &height);
  // Rounded up, so a last partial tile counts: 300 cells need 3 tiles.
  int tilesX = (width + kTileCells - 1) / kTileCells;
  int tilesZ = (height + kTileCells - 1) / kTileCells;
  int tileCount = tilesX * tilesZ;
  // Tiles and polygons share the bits: 20 tiles take 5 and leave 17, room for 131072 polygons a
  // tile. At the limit of 12 bits there are 4096 tiles of up to 1024 polygons.
  int tileBits = bitsFor(tileCount);
  // 32-bit polygon references leave 22 bits for tiles and polygons together.
  if (tileBits > 12) throw std::invalid_argument("navigation mesh: the sea is too large for the cell size");

  // Tiles are independent: build them on all cores, then join them on this thread.
  std::vector<BuiltTile> tiles(static_cast<std::size_t>(tileCount));
  for (int i = 0; i < tileCount; ++i) {
    tiles[static_cast<std::size_t>(i)].tx = i % tilesX;
    tiles[static_cast<std::size_t>(i)].tz = i / tilesX;
  }
  buildTiles(input, cfg, tiles);
  auto freeTiles = [&] {
    for (BuiltTile& t : tiles) dtFree(t.data);
  };
  if (std::all_of(tiles.begin(), tiles.end(), [](const BuiltTile& t) { return t.data == nullptr; })) {
    fail("finding water (no polygon)");
  }
  dtNavMeshParams params{};
  rcVcopy(params.orig, cfg.bmin);
  params.tileWidth = static_cast<float>(kTileCells) * cfg.cs;
  params.tileHeight = params.tileWidth;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    freeTiles();
    dtFreeNavMesh(mesh);
    fail("mesh");
  }
  int polygons = 0;
  for (BuiltTile& t : tiles) {
    if (!t.data) continue;
    polygons += reinterpret_cast<const dtMeshHeader*>(t.data)->polyCount;
    // The flag makes the mesh free the data when the tile is removed or the mesh is freed.
    if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      // Frees this tile and those not yet added; the ones already added have a null pointer here
      // and go with the mesh.
      freeTiles();
      dtFreeNavMesh(mesh);
      fail("adding a tile");
    }
    t.data = nullptr;  // the mesh owns it now
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    fail("query");
  }
  // rebuild() passes the stored input itself, which needs no copy.
  if (&input != &impl_->input) impl_->input = input;
  impl_->settings = settings;
  impl_->hasInput = true;
  // Frees the previous mesh and zeroes the polygon count, so it has to come before the new values
  // are stored.
  impl_->reset();
  impl_->mesh = mesh;
  impl_->query = query;
  impl_->polygons = polygons;
  ++impl_->version;
}

void NavMesh::rebuild() {
  if (!impl_->hasInput) throw std::logic_error("navigation mesh: nothing to rebuild before the first build");
  build(impl_->input, impl_->settings);
}

// Returns how many tiles were made again, or -1 when the whole mesh was built instead. `input`
// must hold all obstacles near the area, not just the changed ones, since the tiles are made from
// it alone.
int NavMesh::rebuildArea(const SeaInput& input, glm::vec2 areaMin, glm::vec2 areaMax) {
  checkInput(input, impl_->settings);
  if (!impl_->mesh || !sameSea(input, impl_->input)) {
    build(input, impl_->settings);
    return -1;
  }
  // An area of a single point is allowed.
  if (!(areaMin.x <= areaMax.x && areaMin.y <= areaMax.y))
    throw std::invalid_argument("navigation mesh: the area to rebuild is empty");
  rcConfig cfg = configFor(input, impl_->settings);
  int width = 0, height = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &width, &height);
  const int tilesX = (width + kTileCells - 1) / kTileCells;
  const int tilesZ = (height + kTileCells - 1) / kTileCells;
  // A tile sees the obstacles within its border (erosion and regions), so a change that far
  // outside it changes it too.
  const float border = static_cast<float>(cfg.walkableRadius + 3) * cfg.cs;
  const float tileWidth = static_cast<float>(kTileCells) * cfg.cs;
  auto tileOf = [&](float v, float origin, int count) {
    // Clamping sends an area beyond the sea to the nearest edge tiles, so at least one tile is
    // always built.
    return std::clamp(static_cast<int>(std::floor((v - origin) / tileWidth)), 0, count - 1);
  };
  // With tiles of 64 units and a border of 3.5, a change from 61 to 63 widens to 57.5 to 66.5. It
  // therefore rebuilds tiles 0 and 1, although it lies wholly in tile 0.
  const int x0 = tileOf(areaMin.x - border, cfg.bmin[0], tilesX);
  const int x1 = tileOf(areaMax.x + border, cfg.bmin[0], tilesX);
  const int z0 = tileOf(areaMin.y - border, cfg.bmin[2], tilesZ);
  const int z1 = tileOf(areaMax.y + border, cfg.bmin[2], tilesZ);
  std::vector<BuiltTile> tiles;
  tiles.reserve(static_cast<std::size_t>((x1 - x0 + 1) * (z1 - z0 + 1)));
  for (int tz = z0; tz <= z1; ++tz) {
    for (int tx = x0; tx <= x1; ++tx) tiles.push_back(BuiltTile{tx, tz, nullptr, 0, {}});
  }
  buildTiles(input, cfg, tiles);
  // Every tile built: only now does the mesh change, so a failure above keeps the old one whole.
  dtNavMesh& mesh = *impl_->mesh;
  for (BuiltTile& t : tiles) {
    if (const dtMeshTile* old = mesh.getTileAt(t.tx, t.tz, 0)) {
      // Read before the removal, which frees the old tile's data. The old tile must go first, as
      // Detour refuses a second one in the same place.
      impl_->polygons -= old->header->polyCount;
      mesh.removeTile(mesh.getTileRef(old), nullptr, nullptr);
    }
    if (!t.data) continue;
    const int count = reinterpret_cast<const dtMeshHeader*>(t.data)->polyCount;
    if (dtStatusFailed(mesh.addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      for (BuiltTile& u : tiles) dtFree(u.data);
      // The mesh lost tiles it cannot get back this way: build it whole.
      build(input, impl_->settings);
      return -1;
    }
    t.data = nullptr;
    impl_->polygons += count;
  }
  if (&input != &impl_->input) impl_->input = input;
  // The mesh object is the same, but references to polygons in the replaced tiles no longer hold,
  // so users must notice the change.
  ++impl_->version;
  return static_cast<int>(tiles.size());
}

bool NavMesh::built() const {
  return impl_->mesh != nullptr;
}
std::uint32_t NavMesh::version() const {
  return impl_->version;
}
const NavSettings& NavMesh::settings() const {
  return impl_->settings;
}
int NavMesh::polygonCount() const {
  return impl_->polygons;
}
float NavMesh::searchRadius() const {
  return impl_->searchRadius();
}

NavPath NavMesh::findPath(const glm::vec3& from, const glm::vec3& to) const {
  NavPath path;
  impl_->findPath(from, to, path);
  return path;
}

void NavMesh::findPath(const glm::vec3& from, const glm::vec3& to, NavPath& out) const {
  impl_->findPath(from, to, out);
}

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& point) const {
  dtPolyRef ref;
  glm::vec3 on;
  if (!impl_->nearest(point, ref, on)) return std::nullopt;
  return on;
}

}  // namespace dh::nav

namespace dh::nav {

// Keeps a plain pointer into the mesh object, which must outlive the query. The version taken here
// ties the query to the mesh as it is now.
NavQuery::NavQuery(const NavMesh& mesh) : mesh_(mesh.impl_.get()), version_(mesh.version()) {
  if (mesh_->mesh == nullptr) throw std::logic_error("a query needs a built mesh");
  query_ = dtAllocNavMeshQuery();
  if (query_ == nullptr || dtStatusFailed(query_->init(mesh_->mesh, kQueryNodes))) {
    // Freed by hand because the destructor does not run when a constructor throws.
    dtFreeNavMeshQuery(query_);
    throw std::runtime_error("navigation query: out of memory");
  }
}

NavQuery::~NavQuery() {
  dtFreeNavMeshQuery(query_);
}

void NavQuery::findPath(const glm::vec3& from, const glm::vec3& to, NavPath& out) const {
  // Checked before the query is used, since a full build frees the Detour mesh it points to.
  if (mesh_->version != version_) throw std::logic_error("the mesh of this query was rebuilt");
  // The search state lies in query_, so threads that each have their own NavQuery can search one
  // mesh together while nobody rebuilds it.
  mesh_->findPath(from, to, out, query_);
}

}  // namespace dh::nav
