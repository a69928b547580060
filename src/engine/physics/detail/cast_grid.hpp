#pragma once
// Internal to engine/physics: a uniform grid over the static colliders, used by casts only. The sea's
// obstacles never move, are spread thinly over a large plane, and casts from the fish are short; a
// grid walk finds their candidates several times faster than a descent of Box2D's tree, which still
// serves the solver, the triggers and every moving body. Built on the main thread; read concurrently.
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dh::physics {

class CastGrid {
 public:
  struct Item {
    b2Fixture* fixture;
    std::uint32_t slot;
    b2AABB box;
  };

  void clear();
  void add(b2Fixture* fixture, std::uint32_t slot);
  // Sorts the added items into cells; call after the last add().
  void finish();
  [[nodiscard]] const std::vector<Item>& items() const { return items_; }

  // Calls visit(item) for the items of every cell that the segment p1 -> p2 crosses, in order along
  // it, each item once; stops before a cell that starts beyond *limit (a fraction of the segment,
  // which visit may lower as it finds closer hits).
  template <class Visit>
  void walkSegment(const b2Vec2& p1, const b2Vec2& p2, const float* limit, Visit&& visit) const;
  // Calls visit(item) for the items of every cell within `radius` of the segment p1 -> p2 (a circle
  // swept along it), each item once, row by row (or column by column) in the direction of travel;
  // stops before a row whose first point within reach lies beyond *limit (a fraction of the segment,
  // which visit may lower). Every item whose box, grown by `radius`, the segment crosses is visited,
  // and so is every item that the circle touches at a fraction up to *limit.
  template <class Visit>
  void walkSweep(const b2Vec2& p1, const b2Vec2& p2, float radius, const float* limit, Visit&& visit) const;
  // Calls visit(item) for every item whose cell overlaps the box, each item once.
  template <class Visit>
  void walkBox(const b2AABB& box, Visit&& visit) const;

 private:
  // The cell column (or row) of coordinate v on an axis starting at `start` with `cells` cells, as
  // -1 before the grid and `cells` beyond it. Clamped before the conversion: a coordinate far out
  // (or NaN, which counts as before the grid) does not fit an int.
  [[nodiscard]] int cellOf(float v, float start, int cells) const {
    const float c = std::floor((v - start) * inverseCell_);
    if (!(c >= 0.0f)) return -1;
    if (c >= static_cast<float>(cells)) return cells;
    return static_cast<int>(c);
  }
  // Per-thread marks of the items already visited by the current query.
  static std::uint32_t nextMark(std::size_t itemCount);
  static std::vector<std::uint32_t>& marks();
  template <class Visit>
  void visitCell(int cx, int cy, std::uint32_t mark, Visit& visit) const;

  std::vector<Item> items_;
  std::vector<std::uint32_t> cellStart_;  // prefix sums into cellItems_, one more than cells
  std::vector<std::uint32_t> cellItems_;
  std::vector<std::uint32_t> fill_;  // finish()'s write position per cell, kept for the next rebuild
  b2Vec2 origin_{0.0f, 0.0f};
  float cellSize_ = 1.0f;
  float inverseCell_ = 1.0f;
  int nx_ = 0;
  int ny_ = 0;
};

template <class Visit>
void CastGrid::visitCell(int cx, int cy, std::uint32_t mark, Visit& visit) const {
  std::size_t cell =
      static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(cx);
  auto& seen = marks();
  for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
    std::uint32_t item = cellItems_[k];
    if (seen[item] == mark) continue;
    seen[item] = mark;
    visit(items_[item]);
  }
}

template <class Visit>
void CastGrid::walkSegment(const b2Vec2& p1, const b2Vec2& p2, const float* limit, Visit&& visit) const {
  if (nx_ == 0) return;
  // A NaN or infinite end would make every step below meaningless (and a cell index undefined).
  if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y)) return;
  b2Vec2 d = p2 - p1;
  float t0 = 0.0f, t1 = 1.0f;
  const float lo[2] = {origin_.x, origin_.y};
  const float hi[2] = {origin_.x + static_cast<float>(nx_) * cellSize_,
                       origin_.y + static_cast<float>(ny_) * cellSize_};
  const float p[2] = {p1.x, p1.y};
  const float dir[2] = {d.x, d.y};
  for (int a = 0; a < 2; ++a) {
    if (dir[a] == 0.0f) {
      if (p[a] < lo[a] || p[a] > hi[a]) return;
      continue;
    }
    float ta = (lo[a] - p[a]) / dir[a], tb = (hi[a] - p[a]) / dir[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = ta > t0 ? ta : t0;
    t1 = tb < t1 ? tb : t1;
    if (t0 > t1) return;
  }
  std::uint32_t mark = nextMark(items_.size());
  auto clamped = [](int c, int n) { return c < 0 ? 0 : (c >= n ? n - 1 : c); };
  int cx = clamped(cellOf(p1.x + d.x * t0, origin_.x, nx_), nx_);
  int cy = clamped(cellOf(p1.y + d.y * t0, origin_.y, ny_), ny_);
  const float inf = 3.0e38f;
  int stepX = d.x > 0.0f ? 1 : -1, stepY = d.y > 0.0f ? 1 : -1;
  float tMaxX =
      d.x != 0.0f ? (origin_.x + static_cast<float>(cx + (d.x > 0.0f)) * cellSize_ - p1.x) / d.x : inf;
  float tMaxY =
      d.y != 0.0f ? (origin_.y + static_cast<float>(cy + (d.y > 0.0f)) * cellSize_ - p1.y) / d.y : inf;
  float tDeltaX = d.x != 0.0f ? cellSize_ / (d.x > 0.0f ? d.x : -d.x) : inf;
  float tDeltaY = d.y != 0.0f ? cellSize_ / (d.y > 0.0f ? d.y : -d.y) : inf;
  while (true) {
    visitCell(cx, cy, mark, visit);
    float next = tMaxX < tMaxY ? tMaxX : tMaxY;
    if (next > t1 || next > *limit) return;
    if (tMaxX < tMaxY) {
      cx += stepX;
      tMaxX += tDeltaX;
    } else {
      cy += stepY;
      tMaxY += tDeltaY;
    }
    if (cx < 0 || cy < 0 || cx >= nx_ || cy >= ny_) return;
  }
}

template <class Visit>
void CastGrid::walkSweep(const b2Vec2& p1, const b2Vec2& p2, float radius, const float* limit,
                         Visit&& visit) const {
  if (nx_ == 0) return;
  if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y) ||
      !std::isfinite(radius))
    return;
  // A little more than the radius: a shape's skin and the rounding of the cells' edges.
  const float r = (radius > 0.0f ? radius : 0.0f) + 0.05f;
  const b2Vec2 d = p2 - p1;
  // A short cast covers a few cells at most: the cells of its swept box cost less to visit than the
  // rows cost to work out.
  b2AABB swept;
  swept.lowerBound = b2Vec2(std::min(p1.x, p2.x) - r, std::min(p1.y, p2.y) - r);
  swept.upperBound = b2Vec2(std::max(p1.x, p2.x) + r, std::max(p1.y, p2.y) + r);
  const float spanX = (swept.upperBound.x - swept.lowerBound.x) * inverseCell_ + 1.0f;
  const float spanY = (swept.upperBound.y - swept.lowerBound.y) * inverseCell_ + 1.0f;
  if (spanX * spanY <= 9.0f) {
    walkBox(swept, visit);
    return;
  }
  // Rows along the axis the segment covers most; `a` is that axis, `b` the other.
  const int a = std::abs(d.y) >= std::abs(d.x) ? 1 : 0;
  const int b = 1 - a;
  const float o[2] = {origin_.x, origin_.y};
  const int n[2] = {nx_, ny_};
  const float p[2] = {p1.x, p1.y};
  const float dir[2] = {d.x, d.y};
  // The part of the segment within reach of the grid.
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 2; ++k) {
    const float lo = o[k] - r, hi = o[k] + static_cast<float>(n[k]) * cellSize_ + r;
    if (dir[k] == 0.0f) {
      if (p[k] < lo || p[k] > hi) return;
      continue;
    }
    float ta = (lo - p[k]) / dir[k], tb = (hi - p[k]) / dir[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = ta > t0 ? ta : t0;
    t1 = tb < t1 ? tb : t1;
    if (t0 > t1) return;
  }
  auto cellIn = [&](float v, int axis) {
    const float c = std::floor((v - o[axis]) * inverseCell_);
    if (!(c >= 0.0f)) return 0;
    if (c >= static_cast<float>(n[axis] - 1)) return n[axis] - 1;
    return static_cast<int>(c);
  };
  const float a0 = p[a] + dir[a] * t0, a1 = p[a] + dir[a] * t1;
  const int rowLo = cellIn(std::min(a0, a1) - r, a);
  const int rowHi = cellIn(std::max(a0, a1) + r, a);
  const int rowStep = dir[a] >= 0.0f ? 1 : -1;
  const int firstRow = rowStep > 0 ? rowLo : rowHi;
  const int lastRow = rowStep > 0 ? rowHi : rowLo;
  std::uint32_t mark = nextMark(items_.size());
  for (int row = firstRow;; row += rowStep) {
    // Where the segment is within reach of the row's band.
    float ta = t0, tb = t1;
    if (dir[a] != 0.0f) {
      const float bandLo = o[a] + static_cast<float>(row) * cellSize_ - r;
      const float bandHi = o[a] + static_cast<float>(row + 1) * cellSize_ + r;
      float u = (bandLo - p[a]) / dir[a], v = (bandHi - p[a]) / dir[a];
      if (u > v) std::swap(u, v);
      ta = u > t0 ? u : t0;
      tb = v < t1 ? v : t1;
    }
    if (ta > *limit) return;
    if (ta <= tb) {
      const float b0 = p[b] + dir[b] * ta, b1 = p[b] + dir[b] * tb;
      const float lo = std::min(b0, b1) - r, hi = std::max(b0, b1) + r;
      if (hi >= o[b] && lo <= o[b] + static_cast<float>(n[b]) * cellSize_) {
        const int c0 = cellIn(lo, b), c1 = cellIn(hi, b);
        for (int c = c0; c <= c1; ++c) {
          if (a == 1) {
            visitCell(c, row, mark, visit);
          } else {
            visitCell(row, c, mark, visit);
          }
        }
      }
    }
    if (row == lastRow) return;
  }
}

template <class Visit>
void CastGrid::walkBox(const b2AABB& box, Visit&& visit) const {
  if (nx_ == 0) return;
  int x0 = cellOf(box.lowerBound.x, origin_.x, nx_);
  int y0 = cellOf(box.lowerBound.y, origin_.y, ny_);
  int x1 = cellOf(box.upperBound.x, origin_.x, nx_);
  int y1 = cellOf(box.upperBound.y, origin_.y, ny_);
  // NaN bounds read as -1 at both ends: nothing.
  if (x1 < 0 || y1 < 0 || x0 >= nx_ || y0 >= ny_) return;
  if (std::isnan(box.lowerBound.x) || std::isnan(box.lowerBound.y)) return;
  x0 = x0 < 0 ? 0 : x0;
  y0 = y0 < 0 ? 0 : y0;
  x1 = x1 >= nx_ ? nx_ - 1 : x1;
  y1 = y1 >= ny_ ? ny_ - 1 : y1;
  std::uint32_t mark = nextMark(items_.size());
  for (int cy = y0; cy <= y1; ++cy) {
    for (int cx = x0; cx <= x1; ++cx) visitCell(cx, cy, mark, visit);
  }
}

}  // namespace dh::physics
