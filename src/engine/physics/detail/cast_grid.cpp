/*
 * Files fixtures into a grid of cells by counting sort: one pass counts entries per cell, a
 * running sum turns the counts into offsets, and a second pass writes the item indices. A rebuild
 * runs clear(), then add() for each fixture, then finish(); after clear() the cell counts stay 0,
 * and the header's walks visit nothing, until finish() has run on at least one item. Boxes are
 * taken once, in add(), so a fixture moved later stays filed at its old place.
 */
#include "engine/physics/detail/cast_grid.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_shape.h>

#include <algorithm>
#include <cmath>

namespace dh::physics {

namespace {
constexpr int kMaxCellsPerSide = 1024;
// Items are filed a little wider than their box, so that a hit on a cell's edge is in both cells.
constexpr float kFileMargin = 1.0e-3f;
}  // namespace

void CastGrid::clear() {
  items_.clear();
  cellStart_.clear();
  cellItems_.clear();
  nx_ = ny_ = 0;
}

void CastGrid::add(b2Fixture* fixture, std::uint32_t slot) {
  b2AABB box;
  fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
  items_.push_back({fixture, slot, box});
}

void CastGrid::finish() {
  if (items_.empty()) return;
  b2AABB bounds = items_.front().box;
  for (const Item& item : items_) bounds.Combine(item.box);
  bounds.lowerBound -= b2Vec2(kFileMargin * 2, kFileMargin * 2);
  bounds.upperBound += b2Vec2(kFileMargin * 2, kFileMargin * 2);
  b2Vec2 extent = bounds.upperBound - bounds.lowerBound;
  // About one item per cell on average; fewer, larger cells for a small world.
  float cell = std::sqrt(extent.x * extent.y / static_cast<float>(items_.size()));
  // The side limit matters for long, thin worlds: 4000 items over 4000 x 1 would get cells of 1,
  // but 4000 / 1024 raises that to about 3.9.
  cell = std::max({cell, extent.x / kMaxCellsPerSide, extent.y / kMaxCellsPerSide, 0.5f});
  origin_ = bounds.lowerBound;
  cellSize_ = cell;
  inverseCell_ = 1.0f / cell;
  nx_ = std::max(1, static_cast<int>(std::ceil(extent.x / cell)));
  ny_ = std::max(1, static_cast<int>(std::ceil(extent.y / cell)));
  auto range = [&](const Item& item, int& x0, int& y0, int& x1, int& y1) {
    auto clampCell = [](int c, int n) { return std::clamp(c, 0, n - 1); };
    x0 = clampCell(static_cast<int>((item.box.lowerBound.x - kFileMargin - origin_.x) * inverseCell_), nx_);
    y0 = clampCell(static_cast<int>((item.box.lowerBound.y - kFileMargin - origin_.y) * inverseCell_), ny_);
    x1 = clampCell(static_cast<int>((item.box.upperBound.x + kFileMargin - origin_.x) * inverseCell_), nx_);
    y1 = clampCell(static_cast<int>((item.box.upperBound.y + kFileMargin - origin_.y) * inverseCell_), ny_);
  };
  std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  // Counts go one slot late so that the sum yields starts: cells holding 2, 0 and 3 entries store
  // 0, 2, 0, 3, which becomes 0, 2, 2, 5.
  cellStart_.assign(cells + 1, 0);
  for (const Item& item : items_) {
    int x0, y0, x1, y1;
    range(item, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<std::size_t>(y * nx_ + x) + 1];
    }
  }
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.assign(cellStart_.back(), 0);
  fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  // This pass must cover the same cells as the counting pass, or a cell's entries would spill into
  // the next one's.
  for (std::uint32_t i = 0; i < items_.size(); ++i) {
    int x0, y0, x1, y1;
    range(items_[i], x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) cellItems_[fill_[static_cast<std::size_t>(y * nx_ + x)]++] = i;
    }
  }
}

std::vector<std::uint32_t>& CastGrid::marks() {
  thread_local std::vector<std::uint32_t> seen;
  return seen;
}

// One counter serves all grids on a thread, since they share the marks. It never returns 0, the
// value of fresh entries, so an item not yet seen cannot look visited.
std::uint32_t CastGrid::nextMark(std::size_t itemCount) {
  thread_local std::uint32_t counter = 0;
  auto& seen = marks();
  if (seen.size() < itemCount) seen.resize(itemCount, 0);
  if (++counter == 0) {  // after four billion queries the old marks could collide
    std::fill(seen.begin(), seen.end(), 0);
    counter = 1;
  }
  return counter;
}

}  // namespace dh::physics
