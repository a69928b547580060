/*
 * Cuts a polygon into triangles by ear clipping and returns them as index triples into the
 * caller's points. The sign of the area sets the winding of a ring of indices, corners are clipped
 * from that ring one at a time, and the closing fan emits what is left of it.
 */
#include <numeric>
#include <span>
#include <vector>

#include "engine/render/renderer.hpp"

namespace dh::render {

namespace {

// Twice the signed area of the triangle o, a, b: (0,0), (1,0), (0,1) gives 1, the reverse order
// -1.
float cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inside(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  // Points on an edge count as inside, so they block an ear too.
  return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

}  // namespace

std::vector<int> triangulate(std::span<const glm::vec2> polygon) {
  std::vector<int> out;
  const int n = static_cast<int>(polygon.size());
  if (n < 3) return out;
  float area = 0.0f;
  for (int i = 0; i < n; ++i) area += cross({0, 0}, polygon[i], polygon[(i + 1) % n]);
  std::vector<int> ring(n);
  std::iota(ring.begin(), ring.end(), 0);
  // Work counter-clockwise so that a convex corner has a positive cross product.
  if (area < 0.0f) std::reverse(ring.begin(), ring.end());
  int guard = 0;
  while (ring.size() > 3 && guard < n * n) {
    ++guard;
    bool clipped = false;
    const int m = static_cast<int>(ring.size());
    for (int i = 0; i < m; ++i) {
      const int ia = ring[(i + m - 1) % m];
      const int ib = ring[i];
      const int ic = ring[(i + 1) % m];
      const glm::vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
      // Reflex and flat corners cannot be ears.
      if (cross(a, b, c) <= 0.0f) continue;
      bool ear = true;
      for (int j : ring)
        if (j != ia && j != ib && j != ic && inside(polygon[j], a, b, c)) {
          ear = false;
          break;
        }
      if (!ear) continue;
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + i);
      clipped = true;
      break;
    }
    // A self-touching outline has no ear left; finish with a fan rather than drop the rest.
    if (!clipped) break;
  }
  // A ring of three gives one triangle here, so n points give n - 2 in total.
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) out.insert(out.end(), {ring[0], ring[i], ring[i + 1]});
  return out;
}

}  // namespace dh::render
