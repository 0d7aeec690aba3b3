#include "draw_band.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <utility>
#include <vector>

namespace {

using Gdiplus::PointF;

constexpr double kPi = 3.14159265358979323846264338327950;
constexpr double kTwoPi = 2.0 * kPi;

// Beyond its pen's half width a stroke leaves no ink: anti-aliasing reaches
// one pixel further and a miter at most five pen widths; 16 pixels cover
// both for the pens of the slots.
constexpr double kInkReach = 16.0;

struct Pt {
  double x, y;
};

struct Rect {
  double left, top, right, bottom;
  bool Holds(double x, double y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

Rect Grown(int32_t width, int32_t height, double margin) {
  return {-margin, -margin, width + margin, height + margin};
}

// Cuts the segment to the rectangle (Liang and Barsky); false when nothing of
// it lies inside. The flags tell whether an end was moved.
bool ClipSegment(const Rect& r, double& x1, double& y1, double& x2, double& y2, bool* startMoved,
                 bool* endMoved) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = x2 - x1, dy = y2 - y1;
  auto edge = [&](double p, double q) {
    if (p == 0.0) return q >= 0.0;
    const double t = q / p;
    if (p < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
    return true;
  };
  if (!edge(-dx, x1 - r.left) || !edge(dx, r.right - x1) || !edge(-dy, y1 - r.top) ||
      !edge(dy, r.bottom - y1))
    return false;
  const double ax = x1, ay = y1;
  if (t1 < 1.0) {
    x2 = ax + t1 * dx;
    y2 = ay + t1 * dy;
  }
  if (t0 > 0.0) {
    x1 = ax + t0 * dx;
    y1 = ay + t0 * dy;
  }
  *startMoved = t0 > 0.0;
  *endMoved = t1 < 1.0;
  return true;
}

PointF F(double x, double y) { return PointF(static_cast<float>(x), static_cast<float>(y)); }

// The angles t in [0, 2 pi] at which c + r cos t (or c + r sin t) lies in
// [lo, hi], as closed intervals.
using Intervals = std::vector<std::pair<double, double>>;

Intervals AxisAngles(double c, double r, double lo, double hi, bool cosine) {
  Intervals out;
  if (r == 0.0) {
    if (c >= lo && c <= hi) out.push_back({0.0, kTwoPi});
    return out;
  }
  double a = (lo - c) / r, b = (hi - c) / r;
  if (a > 1.0 || b < -1.0) return out;
  a = std::max(a, -1.0);
  b = std::min(b, 1.0);
  if (cosine) {
    const double t0 = std::acos(b), t1 = std::acos(a);  // within [0, pi]
    out.push_back({t0, t1});
    out.push_back({kTwoPi - t1, kTwoPi - t0});
  } else {
    const double s0 = std::asin(a), s1 = std::asin(b);  // within [-pi/2, pi/2]
    out.push_back({kPi - s1, kPi - s0});
    if (s0 >= 0.0) {
      out.push_back({s0, s1});
    } else if (s1 <= 0.0) {
      out.push_back({kTwoPi + s0, kTwoPi + s1});
    } else {
      out.push_back({0.0, s1});
      out.push_back({kTwoPi + s0, kTwoPi});
    }
  }
  return out;
}

struct Bezier {
  double x[4], y[4];
};

void Split(const Bezier& b, Bezier* left, Bezier* right) {
  auto mid = [](double a, double c) { return (a + c) * 0.5; };
  double x01 = mid(b.x[0], b.x[1]), x12 = mid(b.x[1], b.x[2]), x23 = mid(b.x[2], b.x[3]);
  double y01 = mid(b.y[0], b.y[1]), y12 = mid(b.y[1], b.y[2]), y23 = mid(b.y[2], b.y[3]);
  double x012 = mid(x01, x12), x123 = mid(x12, x23), y012 = mid(y01, y12), y123 = mid(y12, y23);
  double xm = mid(x012, x123), ym = mid(y012, y123);
  *left = {{b.x[0], x01, x012, xm}, {b.y[0], y01, y012, ym}};
  *right = {{xm, x123, x23, b.x[3]}, {ym, y123, y23, b.y[3]}};
}

}  // namespace

int32_t ClampToBand(int64_t v, int32_t lo, int32_t hi) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

DrawBand::DrawBand(int32_t width, int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
  const int64_t margin = int64_t{std::max(m_width, m_height)} + 1024;
  m_margin = static_cast<double>(margin);
  m_left = ClampToBand(-margin, INT32_MIN, INT32_MAX);
  m_top = m_left;
  m_right = ClampToBand(m_width + margin, INT32_MIN, INT32_MAX);
  m_bottom = ClampToBand(m_height + margin, INT32_MIN, INT32_MAX);
}

bool DrawBand::Holds(double x, double y) const {
  return x >= m_left && x <= m_right && y >= m_top && y <= m_bottom;
}

void DrawBand::DrawRectangle(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, int64_t x, int64_t y,
                             int64_t w, int64_t h) const {
  const int32_t left = ClampX(x), top = ClampY(y);
  gdip_ops::DrawRectangle(g, pen, left, top, ClampX(x + w) - left, ClampY(y + h) - top);
}

void DrawBand::FillRectangle(gdip_ops::GpGraphics* g, gdip_ops::GpSolidFill* brush, int64_t x,
                             int64_t y, int64_t w, int64_t h) const {
  const int32_t left = ClampX(x), top = ClampY(y);
  gdip_ops::FillRectangle(g, brush, left, top, ClampX(x + w) - left, ClampY(y + h) - top);
}

void DrawBand::DrawImageRect(gdip_ops::GpGraphics* g, gdip_ops::GpImage* image, int64_t x,
                             int64_t y, int64_t w, int64_t h) const {
  const int32_t left = ClampX(x), top = ClampY(y);
  gdip_ops::DrawImageRect(g, image, left, top, ClampX(x + w) - left, ClampY(y + h) - top);
}

void DrawBand::DrawLine(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, int64_t x1, int64_t y1,
                        int64_t x2, int64_t y2) const {
  double ax = static_cast<double>(x1), ay = static_cast<double>(y1);
  double bx = static_cast<double>(x2), by = static_cast<double>(y2);
  if (Holds(ax, ay) && Holds(bx, by)) {
    gdip_ops::DrawLine(g, pen, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                       static_cast<int32_t>(x2), static_cast<int32_t>(y2));
    return;
  }
  const Rect band = {double(m_left), double(m_top), double(m_right), double(m_bottom)};
  bool startMoved = false, endMoved = false;
  if (!ClipSegment(band, ax, ay, bx, by, &startMoved, &endMoved)) return;
  gdip_ops::DrawLineF(g, pen, static_cast<float>(ax), static_cast<float>(ay),
                      static_cast<float>(bx), static_cast<float>(by));
}

void DrawBand::DrawLines(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, const POINT* points,
                         int32_t count) const {
  bool inside = true;
  for (int32_t i = 0; i < count && inside; ++i) inside = Holds(points[i].x, points[i].y);
  if (inside) {
    gdip_ops::DrawLines(g, pen, points, count);
    return;
  }
  const Rect band = {double(m_left), double(m_top), double(m_right), double(m_bottom)};
  std::vector<PointF> run;
  auto flush = [&] {
    if (run.size() >= 2) gdip_ops::DrawLinesF(g, pen, run.data(), static_cast<int32_t>(run.size()));
    run.clear();
  };
  // Each stretch of the polyline inside the band keeps its joins; a stretch
  // ends where the polyline leaves the band, out of every pixel's reach.
  for (int32_t i = 0; i + 1 < count; ++i) {
    double ax = points[i].x, ay = points[i].y, bx = points[i + 1].x, by = points[i + 1].y;
    bool startMoved = false, endMoved = false;
    if (!ClipSegment(band, ax, ay, bx, by, &startMoved, &endMoved)) {
      flush();
      continue;
    }
    if (startMoved) flush();
    if (run.empty()) run.push_back(F(ax, ay));
    run.push_back(F(bx, by));
    if (endMoved) flush();
  }
  flush();
}

void DrawBand::DrawEllipse(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, double x, double y,
                           double w, double h, bool integral) const {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
      !std::isfinite(x + w) || !std::isfinite(y + h))
    return;
  const float penWidth = gdip_ops::PenWidthOf(pen);
  const double halfPen = std::fabs(penWidth) * 0.5;
  const double cx = x + w * 0.5, cy = y + h * 0.5;
  const double rx = std::fabs(w * 0.5), ry = std::fabs(h * 0.5);
  // Pens up to six band margins reach GDI+ as they are. A wider one would
  // cover every pixel from any path inside the band: it is drawn as the
  // whole bitmap when it covers it from this path too, else at that cap.
  // A pixel at distance d from the centre lies within max(rmax - d,
  // d - rmin) of the ellipse (along the ray through it), so the pen covers
  // the bitmap when its half width exceeds that for every pixel, by the
  // anti-aliased pixel.
  const float cap = static_cast<float>(6.0 * m_margin);
  if (std::fabs(penWidth) > cap) {
    const double nx = std::clamp(cx, 0.0, double(m_width));
    const double ny = std::clamp(cy, 0.0, double(m_height));
    const double dmin = std::hypot(nx - cx, ny - cy);
    const double fx = std::max(std::fabs(cx), std::fabs(m_width - cx));
    const double fy = std::max(std::fabs(cy), std::fabs(m_height - cy));
    const double dmax = std::hypot(fx, fy);
    if (halfPen >= std::max(std::max(rx, ry) - dmin, dmax - std::min(rx, ry)) + 1.0) {
      const auto cover = gdip_ops::CreateSolidBrush(gdip_ops::PenColorOf(pen));
      gdip_ops::FillRectangle(g, cover, -1, -1, m_width + 2, m_height + 2);
      return;
    }
  }
  // The capped width goes back to the caller's pen afterwards.
  struct WidthCap {
    gdip_ops::GpPen* pen;
    float width;
    bool capped;
    ~WidthCap() {
      if (capped) gdip_ops::SetPenWidth(pen, width);
    }
  } widthCap{pen, penWidth, std::fabs(penWidth) > cap};
  if (widthCap.capped) gdip_ops::SetPenWidth(pen, penWidth < 0 ? -cap : cap);
  const double reach = std::min(halfPen, 0.5 * cap) + kInkReach;
  const Rect clip = Grown(m_width, m_height, m_margin + reach);
  if ((Holds(x, y) && Holds(x + w, y + h)) || (clip.Holds(x, y) && clip.Holds(x + w, y + h))) {
    auto fits = [](double v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (integral && fits(x) && fits(y) && fits(w) && fits(h))
      gdip_ops::DrawEllipse(g, pen, static_cast<int32_t>(x), static_cast<int32_t>(y),
                            static_cast<int32_t>(w), static_cast<int32_t>(h));
    else
      gdip_ops::DrawEllipseF(g, pen, static_cast<float>(x), static_cast<float>(y),
                             static_cast<float>(w), static_cast<float>(h));
    return;
  }
  // Beyond the band only the arcs inside it are drawn: the angles at which
  // the ellipse lies within the band's columns and within its rows.
  const Intervals xs = AxisAngles(cx, rx, clip.left, clip.right, true);
  const Intervals ys = AxisAngles(cy, ry, clip.top, clip.bottom, false);
  Intervals arcs;
  for (const auto& a : xs)
    for (const auto& b : ys) {
      const double lo = std::max(a.first, b.first), hi = std::min(a.second, b.second);
      if (lo < hi) arcs.push_back({lo, hi});
    }
  // Pieces that touch are one arc (the angle ranges meet at 0, pi / 2, pi
  // and 3 pi / 2); drawn as one they have no seam.
  std::sort(arcs.begin(), arcs.end());
  Intervals merged;
  for (const auto& a : arcs) {
    if (!merged.empty() && a.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, a.second);
    else
      merged.push_back(a);
  }
  if (merged.size() >= 2 && merged.front().first == 0.0 && merged.back().second == kTwoPi) {
    merged.front().first = merged.back().first - kTwoPi;
    merged.pop_back();
  }
  arcs.swap(merged);
  std::vector<PointF> run;
  auto at = [&](double t) { return Pt{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
  // Flattened until each chord stays within a fiftieth of a pixel of the
  // arc, finer than the rasteriser's own flattening of a curve; straight
  // stretches of a huge ellipse take few points, its sharp ends many.
  auto flatten = [&](auto&& self, double t0, Pt p0, double t1, Pt p1, int depth) -> void {
    const double tm = 0.5 * (t0 + t1);
    const Pt pm = at(tm);
    const double cx0 = p1.x - p0.x, cy0 = p1.y - p0.y;
    const double len = std::hypot(cx0, cy0);
    const double off = len > 0 ? std::fabs((pm.x - p0.x) * cy0 - (pm.y - p0.y) * cx0) / len
                               : std::hypot(pm.x - p0.x, pm.y - p0.y);
    if (depth >= 40 || off < 0.02) {
      run.push_back(F(p1.x, p1.y));
      return;
    }
    self(self, t0, p0, tm, pm, depth + 1);
    self(self, tm, pm, t1, p1, depth + 1);
  };
  for (const auto& arc : arcs) {
    run.clear();
    // Sixteen pieces to begin with, so that no bulge hides between the ends.
    constexpr int kPieces = 16;
    Pt prev = at(arc.first);
    run.push_back(F(prev.x, prev.y));
    for (int k = 1; k <= kPieces; ++k) {
      const double t0 = arc.first + (arc.second - arc.first) * (k - 1) / kPieces;
      const double t1 = arc.first + (arc.second - arc.first) * k / kPieces;
      const Pt next = at(t1);
      flatten(flatten, t0, prev, t1, next, 0);
      prev = next;
    }
    gdip_ops::DrawLinesF(g, pen, run.data(), static_cast<int32_t>(run.size()));
  }
}

void DrawBand::FillPolygon4(gdip_ops::GpGraphics* g, gdip_ops::GpSolidFill* brush,
                            const int64_t xy[8]) const {
  bool inside = true;
  for (int i = 0; i < 4 && inside; ++i)
    inside = Holds(static_cast<double>(xy[2 * i]), static_cast<double>(xy[2 * i + 1]));
  if (inside) {
    POINT points[4];
    for (int i = 0; i < 4; ++i)
      points[i] = {static_cast<LONG>(xy[2 * i]), static_cast<LONG>(xy[2 * i + 1])};
    gdip_ops::FillPolygon4(g, brush, points);
    return;
  }
  // Cut by each edge of the band in turn (Sutherland and Hodgman); the edges
  // this adds run along the band, out of every pixel's reach.
  std::vector<std::pair<double, double>> poly;
  for (int i = 0; i < 4; ++i)
    poly.push_back({static_cast<double>(xy[2 * i]), static_cast<double>(xy[2 * i + 1])});
  const double limits[4] = {double(m_left), double(m_top), double(m_right), double(m_bottom)};
  for (int e = 0; e < 4 && !poly.empty(); ++e) {
    const bool isX = e % 2 == 0, low = e < 2;
    const double lim = limits[e];
    auto in = [&](const std::pair<double, double>& p) {
      const double v = isX ? p.first : p.second;
      return low ? v >= lim : v <= lim;
    };
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const auto& a = poly[i];
      const auto& b = poly[(i + 1) % poly.size()];
      const bool ia = in(a), ib = in(b);
      if (ia) out.push_back(a);
      if (ia != ib) {
        const double av = isX ? a.first : a.second, bv = isX ? b.first : b.second;
        const double t = (lim - av) / (bv - av);
        const double ox = isX ? lim : a.first + t * (b.first - a.first);
        const double oy = isX ? a.second + t * (b.second - a.second) : lim;
        out.push_back({ox, oy});
      }
    }
    poly.swap(out);
  }
  if (poly.size() < 3) return;
  std::vector<PointF> points;
  for (const auto& p : poly) points.push_back(F(p.first, p.second));
  gdip_ops::FillPolygonF(g, brush, points.data(), static_cast<int32_t>(points.size()));
}

void DrawBand::DrawBeziers(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, const POINT* stored,
                           const POINT* source, int32_t dy, int32_t count) const {
  bool inside = true;
  for (int32_t i = 0; i < count && inside; ++i)
    inside = Holds(source[i].x, static_cast<double>(int64_t{source[i].y} + dy));
  if (inside) {
    gdip_ops::DrawBeziers(g, pen, stored, count);
    return;
  }
  const double reach = std::fabs(gdip_ops::PenWidthOf(pen)) * 0.5 + kInkReach;
  const Rect visible = Grown(m_width, m_height, reach);
  const Rect clip = Grown(m_width, m_height, m_margin + reach);
  std::vector<PointF> run;
  auto flush = [&] {
    if (run.size() >= 4)
      gdip_ops::DrawBeziersF(g, pen, run.data(), static_cast<int32_t>(run.size()));
    run.clear();
  };
  // Pieces in curve order: a piece whose control points all lie inside the
  // band is drawn (the curve stays within their hull), one whose hull is out
  // of every pixel's reach is dropped, any other is halved. Joined pieces
  // make one spline, so the joins look as in the whole curve.
  auto visit = [&](auto&& self, const Bezier& b, int depth) -> void {
    double x0 = b.x[0], x1 = b.x[0], y0 = b.y[0], y1 = b.y[0];
    for (int k = 1; k < 4; ++k) {
      x0 = std::min(x0, b.x[k]);
      x1 = std::max(x1, b.x[k]);
      y0 = std::min(y0, b.y[k]);
      y1 = std::max(y1, b.y[k]);
    }
    if (clip.Holds(x0, y0) && clip.Holds(x1, y1)) {
      if (run.empty()) run.push_back(F(b.x[0], b.y[0]));
      for (int k = 1; k < 4; ++k) run.push_back(F(b.x[k], b.y[k]));
      return;
    }
    const bool reaches =
        x1 >= visible.left && x0 <= visible.right && y1 >= visible.top && y0 <= visible.bottom;
    // A piece that still straddles the band after 48 halvings is far
    // shorter than the band's margin, so it cannot reach a pixel.
    if (!reaches || depth >= 48) {
      flush();
      return;
    }
    Bezier left, right;
    Split(b, &left, &right);
    self(self, left, depth + 1);
    self(self, right, depth + 1);
  };
  for (int32_t s = 0; s + 3 < count; s += 3) {
    Bezier b;
    for (int k = 0; k < 4; ++k) {
      b.x[k] = source[s + k].x;
      b.y[k] = static_cast<double>(int64_t{source[s + k].y} + dy);
    }
    visit(visit, b, 0);
  }
  flush();
}
