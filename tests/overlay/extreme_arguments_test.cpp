// The drawing slots under a hostile host: coordinates, sizes and pen widths
// from far outside the overlay to the int32 limits, and floats that are not
// numbers. Each call must return promptly, draw exactly what the drawing
// clipped to the overlay shows (judged against plain geometry), and leave the
// object drawing ordinary shapes exactly as a fresh one does.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "overlay_fixture.h"
#include "overlay_ink.h"

namespace {

using overlay_ink::Image;
using overlay_ink::Path;
using overlay_ink::Pt;
using overlay_test::Helper;

// The case coordinates are picked against this size: (50, 40) is the centre, and an edge meant to
// be seen crosses somewhere in columns 0 to 99 and rows 0 to 79. Changing either number means
// recomputing the cases and the fixed marker, tick and icon positions.
constexpr int32_t kW = 100, kH = 80;
// Geometry farther than this outside the overlay cannot leave ink in it.
constexpr double kNear = 8.0;

// ---------------------------------------------------------------------------
// Plain references of the visible parts of far-reaching shapes.

// The part of the segment within kNear of the overlay, sampled every quarter
// pixel: the parameter range is cut by each axis in turn.
Path SegmentNear(double x1, double y1, double x2, double y2, double penWidth) {
  Path p;
  // The sign of the pen width is dropped, so a reference stroke never gets a negative half width.
  p.halfWidth = std::fabs(penWidth) / 2;
  double t0 = 0, t1 = 1;
  auto cut = [&](double a, double b, double lo, double hi) {
    // A segment parallel to this axis would divide by zero below. It is either wholly within the
    // bounds, or t1 = -1 empties the range for good, since t0 never falls below 0.
    if (a == b) {
      if (a < lo || a > hi) t1 = -1;
      return;
    }
    double ta = (lo - a) / (b - a), tb = (hi - a) / (b - a);
    // A segment running towards smaller coordinates meets hi first, so the two parameters are put
    // in ascending order before they are intersected with the range.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  };
  cut(x1, x2, -kNear, kW + kNear);
  cut(y1, y2, -kNear, kH + kNear);
  // A path without samples means that nothing of the segment comes near the overlay. CheckAlong
  // then neither accepts ink for it nor asks for any.
  if (t1 < t0) return p;
  const double len = std::hypot(x2 - x1, y2 - y1) * (t1 - t0);
  // Adding 1 keeps n at 1 or more, so a segment of no length still yields samples and the division
  // by n is defined.
  const int n = 1 + static_cast<int>(std::ceil(len * 4));
  for (int i = 0; i <= n; ++i) {
    const double t = t0 + (t1 - t0) * i / n;
    p.samples.push_back({x1 + t * (x2 - x1), y1 + t * (y2 - y1)});
  }
  return p;
}

std::vector<Path> RectNear(double x, double y, double w, double h, double penWidth) {
  // The corners are added as doubles, so a side at 50 + 2e9 is exact where int32 arithmetic could
  // overflow. Sides that miss the overlay simply come back empty.
  return {SegmentNear(x, y, x + w, y, penWidth), SegmentNear(x + w, y, x + w, y + h, penWidth),
          SegmentNear(x + w, y + h, x, y + h, penWidth), SegmentNear(x, y + h, x, y, penWidth)};
}

// The ellipse inscribed in (x, y, w, h) near the overlay: solved for y at
// every quarter column and for x at every quarter row. The root's argument
// is formed as (r - d)(r + d), which keeps its digits for radii of 2^30.
Path EllipseNear(double x, double y, double w, double h, double penWidth) {
  Path p;
  p.halfWidth = std::fabs(penWidth) / 2;
  // With a negative width or height the centre still falls in the middle of the box, and the
  // absolute values keep the radii usable in root.
  const double cx = x + w / 2, cy = y + h / 2, rx = std::fabs(w / 2), ry = std::fabs(h / 2);
  // Returns -1 where the column or row lies beyond the ellipse, which the scans skip. With r near
  // 2^30, r * r needs about 60 bits and a double holds 53, so subtracting two squares would lose
  // the few pixels that matter here.
  auto root = [](double r, double d) {
    const double q = (r - d) * (r + d);
    return q >= 0 ? std::sqrt(q) : -1.0;
  };
  // One scan alone leaves gaps: where the curve is steep, a quarter column can jump many rows. The
  // row scan below fills those stretches, and this one fills the flat stretches that the row scan
  // would miss.
  for (double X = -kNear; X <= kW + kNear; X += 0.25) {
    if (rx == 0) break;
    const double s = root(rx, X - cx);
    if (s < 0) continue;
    for (double Y : {cy + ry * s / rx, cy - ry * s / rx})
      if (Y >= -kNear && Y <= kH + kNear) p.samples.push_back({X, Y});
  }
  for (double Y = -kNear; Y <= kH + kNear; Y += 0.25) {
    if (ry == 0) break;
    const double s = root(ry, Y - cy);
    if (s < 0) continue;
    for (double X : {cx + rx * s / ry, cx - rx * s / ry})
      if (X >= -kNear && X <= kW + kNear) p.samples.push_back({X, Y});
  }
  return p;
}

// The three rings of the shadowed ellipse, placed in single precision as the
// drawing places them; the middle one has the stroke's width.
std::vector<Path> ShadowedNear(float penWidth, float x, float y, float w, float h,
                               float strokeWidth) {
  // The float arithmetic must stay. Just below 2^30 floats are 64 apart, so adding 1 or 3 to a
  // coordinate of that size changes nothing and the three rings fall on one another. Computed in
  // double, they would lie up to 3 pixels apart.
  return {EllipseNear(x, y, w, h, 1.0),
          EllipseNear(x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, strokeWidth),
          EllipseNear(x + penWidth, y + penWidth, w - 2.0f * penWidth, h - 2.0f * penWidth, 1.0)};
}

// A cubic spline through 3n + 1 points, moved down by dy, near the overlay:
// the parameter is scanned coarsely, and where the curve comes near it is
// walked in steps that move the point a tenth of a pixel.
Path SplineNear(const std::vector<POINT>& pts, int dy) {
  Path p;
  p.halfWidth = 0.5;
  // Neighbouring pieces share an end point, hence the step of 3. The 256 points of a tone curve
  // make 85 pieces, the last starting at index 252. Writing the test as s + 3 < size avoids
  // unsigned wrap-around for short lists.
  for (size_t s = 0; s + 3 < pts.size(); s += 3) {
    double x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      x[k] = pts[s + k].x;
      // Widened before dy is added, because INT32_MIN - 1 would overflow in int32.
      y[k] = static_cast<double>(pts[s + k].y) + dy;
    }
    auto at = [&](double t) {
      const double u = 1 - t;
      const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
      return Pt{b[0] * x[0] + b[1] * x[1] + b[2] * x[2] + b[3] * x[3],
                b[0] * y[0] + b[1] * y[1] + b[2] * y[2] + b[3] * y[3]};
    };
    // The larger of the horizontal and vertical speeds of the curve at t, in pixels per unit of t,
    // from the derivative of the cubic. The walk below divides by it to choose its step.
    auto speed = [&](double t) {
      const double u = 1 - t;
      const double b[3] = {3 * u * u, 6 * u * t, 3 * t * t};
      const double dx = b[0] * (x[1] - x[0]) + b[1] * (x[2] - x[1]) + b[2] * (x[3] - x[2]);
      const double dyt = b[0] * (y[1] - y[0]) + b[1] * (y[2] - y[1]) + b[2] * (y[3] - y[2]);
      return std::max(std::fabs(dx), std::fabs(dyt));
    };
    // Near in x, and within m rows of the overlay.
    auto isNear = [](Pt q, double m) {
      return q.x >= -kNear && q.x <= kW + kNear && q.y >= -m && q.y <= kH + m;
    };
    const int coarse = 1000;
    for (int c = 0; c < coarse; ++c) {
      const double ta = double(c) / coarse, tb = double(c + 1) / coarse;
      const Pt a = at(ta), b = at(tb);
      // A coarse step can leap over the whole overlay: the zigzag of 2^20 moves up to about 6291
      // rows in one step. A change of sign in y catches such a leap, with 1e300 standing for any
      // row. The margin of 1e4 rows on the next line catches a curve that only dips in between two
      // coarse points.
      const bool crosses = (a.y < 0) != (b.y < 0) && (isNear(a, 1e300) || isNear(b, 1e300));
      if (!crosses && !isNear(a, 1e4) && !isNear(b, 1e4)) continue;
      for (double t = ta; t <= tb;) {
        const Pt q = at(t);
        if (isNear(q, kNear)) p.samples.push_back(q);
        // At 6.3e6 pixels per unit the step is about 1.6e-8. The cap of 1e-4 gives slow stretches
        // at least ten samples per coarse interval, and the floor of 1e-9 avoids a division by
        // zero where the curve stands still.
        t += std::min(1e-4, 0.1 / std::max(speed(t), 1e-9));
      }
    }
  }
  return p;
}

// ---------------------------------------------------------------------------
// Judging the overlay.

enum class Ink {
  None,     // nothing at all
  Along,    // exactly along the paths: no pixel astray, no stretch bare
  Full,     // every pixel
  Polygon,  // the arrowhead's corners: inside inked, outside clear
  Icon,     // the brush's icon alone, at (42, 32)
  Any,      // only a prompt return and a sound object afterwards
};

// Counts inked pixels, inked pixels too far from every path, and path samples with no ink near
// them. The two strings describe the first offender of each kind for the failure message.
struct Outcome {
  int64_t inked = 0, stray = 0, bare = 0;
  std::string firstStray, firstBare;
};

// The ink check over a grid of sample buckets, so that long reference paths
// stay cheap.
Outcome CheckAlong(const Image& img, const std::vector<Path>& paths, double slack) {
  // One bucket per pixel, with the margin kNear and one more on each side: 118 by 98 buckets.
  // Samples at -8 land in index 1 and samples at 108 in index 117, so whatever the reference
  // functions keep has a bucket.
  const int gw = kW + 2 * static_cast<int>(kNear) + 2, gh = kH + 2 * static_cast<int>(kNear) + 2;
  struct Sample {
    Pt p;
    double half;
  };
  std::vector<std::vector<Sample>> grid(static_cast<size_t>(gw) * gh);
  // Used both to store samples and to look them up, and null outside the grid. The returned
  // pointers stay valid because the outer vector is never resized.
  auto cell = [&](double x, double y) -> std::vector<Sample>* {
    const int cx = static_cast<int>(std::floor(x + kNear + 1)),
              cy = static_cast<int>(std::floor(y + kNear + 1));
    if (cx < 0 || cy < 0 || cx >= gw || cy >= gh) return nullptr;
    return &grid[static_cast<size_t>(cy) * gw + cx];
  };
  double maxHalf = 0;
  for (const Path& path : paths) {
    maxHalf = std::max(maxHalf, path.halfWidth);
    for (const Pt& s : path.samples)
      if (auto* c = cell(s.x, s.y)) c->push_back({s, path.halfWidth});
  }
  // The widest stroke decides how far to look. The extra 1 covers the rounding down of a sample to
  // its bucket: a half width of 0.5 with a slack of 1 gives a reach of 3 buckets.
  const int reach = static_cast<int>(std::ceil(maxHalf + slack)) + 1;
  Outcome r;
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) {
      if (img.at(x, y) == 0) continue;
      ++r.inked;
      // Becomes the distance from the pixel centre to the edge of the nearest stroke, negative
      // inside it. If no sample is in reach it stays at 1e300, which counts as stray.
      double best = 1e300;
      for (int yy = y - reach; yy <= y + reach; ++yy)
        for (int xx = x - reach; xx <= x + reach; ++xx)
          if (auto* c = cell(xx, yy))
            for (const Sample& s : *c)
              best = std::min(best, std::hypot(s.p.x - x, s.p.y - y) - s.half);
      // The order of the two conditions matters: stray goes up only for a pixel beyond the slack,
      // and the text is written only for the first one.
      if (best > slack && r.stray++ == 0) {
        char sz[96];
        // snprintf cuts the text to the buffer, which matters when best is still 1e300 and would
        // print some 300 digits.
        snprintf(sz, sizeof sz, "(%d, %d) = %08x, %.2f px off", x, y, img.at(x, y), best);
        r.firstStray = sz;
      }
    }
  // The opposite direction: each sample on the overlay needs ink within the stroke's half width
  // plus the slack. Without this pass a shape drawn only in part would go unnoticed.
  for (const Path& path : paths) {
    const double within = slack + path.halfWidth;
    for (const Pt& s : path.samples) {
      const int32_t sx = static_cast<int32_t>(std::lround(s.x)),
                    sy = static_cast<int32_t>(std::lround(s.y));
      // Samples in the margin cannot be required to show. They are kept because a stroke centred
      // just outside may still ink the border pixels, which would otherwise count as stray.
      if (!img.inside(sx, sy)) continue;
      bool found = false;
      for (int32_t y = static_cast<int32_t>(std::floor(s.y - within));
           y <= static_cast<int32_t>(std::ceil(s.y + within)) && !found; ++y)
        for (int32_t x = static_cast<int32_t>(std::floor(s.x - within));
             x <= static_cast<int32_t>(std::ceil(s.x + within)) && !found; ++x)
          found = img.inside(x, y) && img.at(x, y) != 0 && std::hypot(s.x - x, s.y - y) <= within;
      if (!found && r.bare++ == 0) {
        char sz[64];
        snprintf(sz, sizeof sz, "(%.2f, %.2f)", s.x, s.y);
        r.firstBare = sz;
      }
    }
  }
  return r;
}

using Draw = std::function<HRESULT(IGDIDrawHelper*)>;

// result is compared exactly, so S_OK and S_FALSE are not interchangeable although both mean
// success. paths is read only for Ink::Along and corners only for Ink::Polygon; the other kinds
// leave them empty.
struct Case {
  const char* name;
  Draw draw;
  HRESULT result;
  Ink ink;
  std::vector<Path> paths = {};
  std::vector<Pt> corners = {};  // Ink::Polygon
};

// Runs the call on a thread of its own and waits at most 30 s: a call still
// running then is a hang, which fails the test and ends the process (a
// rasteriser stuck inside GDI+ cannot be stopped from outside).
HRESULT Promptly(const Draw& draw, IGDIDrawHelper* itf, const std::string& name) {
  // launch::async forces a real thread. A deferred task would never report ready and would look
  // like a hang. Capturing by reference is sound because this function leaves only through get(),
  // after the thread has finished, or ends the process.
  auto done = std::async(std::launch::async, [&] { return draw(itf); });
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << name << ": no return within 30 s";
    // Printed and flushed as well, because the process ends before the test framework can finish
    // its own report.
    fprintf(stderr, "%s: no return within 30 s\n", name.c_str());
    fflush(stderr);
    // Returning is no way out: the destructor of a future from std::async waits for its thread and
    // would block on the same stuck call.
    TerminateProcess(GetCurrentProcess(), 3);
  }
  return done.get();
}

using Prepare = std::function<void(Helper&)>;

// Judges one snapshot by the case's kind of ink. A failed ASSERT leaves only this function, so
// RunCases still goes on to the ordinary drawing.
void Expect(const Case& c, const Image& img) {
  switch (c.ink) {
    case Ink::None: {
      int64_t inked = 0;
      for (uint32_t v : img.px) inked += v != 0;
      EXPECT_EQ(inked, 0) << c.name;
      break;
    }
    case Ink::Full: {
      int64_t bare = 0;
      // Only a pixel with all its channels zero counts as bare, so faint ink passes here.
      for (uint32_t v : img.px) bare += v == 0;
      EXPECT_EQ(bare, 0) << c.name;
      break;
    }
    case Ink::Along: {
      size_t samples = 0;
      for (const Path& p : c.paths) samples += p.samples.size();
      // Without samples the bare check would have nothing to test and would pass by itself, so a
      // case whose reference misses the overlay is reported as a mistake in the case.
      ASSERT_GT(samples, 0u) << c.name << ": the case shows nothing of its shape";
      // The slack of one pixel leaves room for anti-aliasing and for the rounding of a stroke to
      // whole pixels.
      const Outcome r = CheckAlong(img, c.paths, 1.0);
      EXPECT_GT(r.inked, 0) << c.name;
      EXPECT_EQ(r.stray, 0) << c.name << ": " << r.firstStray;
      EXPECT_EQ(r.bare, 0) << c.name << ": " << r.firstBare;
      break;
    }
    case Ink::Polygon: {
      int64_t wrong = 0, inside = 0;
      std::string first;
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          const double edge = overlay_ink::DistanceToPolygonEdge(c.corners, x, y);
          if (edge <= 1.0) continue;  // anti-aliased edge pixels
          // Counting the pixels inside makes sure that the polygon really covers part of the
          // overlay; an empty overlay would otherwise match a polygon that lies elsewhere.
          const bool in = overlay_ink::InsidePolygon(c.corners, x, y);
          inside += in;
          if ((img.at(x, y) != 0) != in && wrong++ == 0)
            first = std::to_string(x) + "," + std::to_string(y);
        }
      ASSERT_GT(inside, 0) << c.name << ": the case shows nothing of its shape";
      EXPECT_EQ(wrong, 0) << c.name << ": first at " << first;
      break;
    }
    case Ink::Icon: {
      int64_t wrong = 0;
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          // The icon is 16 pixels square and centred on (50, 40), so it starts at 50 - 8 = 42 and
          // 40 - 8 = 32, with its two colours in 8 rows each. Unlike the other kinds this one
          // compares exact colours, and any outline in view fails it.
          const bool top = x >= 42 && x < 58 && y >= 32 && y < 40;
          const bool bottom = x >= 42 && x < 58 && y >= 40 && y < 48;
          const uint32_t want = top ? overlay_ink::kIconTop : bottom ? overlay_ink::kIconBottom : 0;
          wrong += img.at(x, y) != want;
        }
      EXPECT_EQ(wrong, 0) << c.name;
      break;
    }
    case Ink::Any:
      break;
  }
}

// Each case on an object set up by prepare, then an ordinary drawing on the
// same object, which must equal that drawing on a fresh object.
void RunCases(const std::vector<Case>& cases, const Prepare& prepare, const Draw& ordinary) {
  // Holds the pixels of the ordinary drawing on an object that has seen nothing but prepare. That
  // object is gone before the first case runs, so it cannot influence them.
  std::vector<uint32_t> fresh;
  {
    Helper h;
    prepare(h);
    ordinary(h.get());
    fresh = overlay_ink::Snapshot(h).px;
  }
  for (const Case& c : cases) {
    Helper h;
    prepare(h);
    // Leaves old pixels in the overlay. A case expecting Ink::None therefore passes only if the
    // call clears them even though its own shape is out of view.
    overlay_ink::Scribble(h);
    EXPECT_EQ(Promptly(c.draw, h.get(), c.name), c.result) << c.name;
    Expect(c, overlay_ink::Snapshot(h));
    ordinary(h.get());
    // Every pixel is compared, so ink left over from the extreme call shows up here as well as any
    // changed drawing state. The ordinary drawing must therefore replace the whole overlay.
    EXPECT_EQ(overlay_ink::Snapshot(h).px, fresh) << c.name << ": the next drawing differs";
  }
}

void Plain(Helper& h) { ASSERT_EQ(h->InitBuffer(kW, kH, 0, 0), S_OK); }

// Chosen so that int32 sums go wrong: kMax + kMax overflows, and so does k2e9 + k2e9, as the limit
// is 2147483647. The powers of two are exact as floats, which keeps the single precision
// references predictable.
constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
constexpr int32_t k2e9 = 2000000000, k1e9 = 1000000000;
constexpr int32_t k2p29 = 1 << 29, k2p30 = 1 << 30;

// ---------------------------------------------------------------------------

TEST(ExtremeArguments, DrawEllipse) {
  // The returned Draw holds copies of the arguments, so it can be stored in a case and run later
  // on another thread.
  auto ellipse = [](int32_t x, int32_t y, int32_t w, int32_t h, int32_t pw) -> Draw {
    return [=](IGDIDrawHelper* p) { return p->DrawEllipse(x, y, w, h, 0, pw); };
  };
  // A circle of radius 2^29 whose right edge runs through the overlay.
  const int32_t hx = 60 - k2p30, hy = 40 - k2p29;
  // The negative sizes describe a box with a corner at (60, 40), but an ellipse of radius 1e9
  // passes about 4.1e8 pixels from that corner, hence no ink. The needle's sides are only about
  // 0.18 pixels from column 50 at row 79, so its rings show as a nearly straight line.
  const std::vector<Case> cases = {
      {"far", ellipse(k1e9, k1e9, 50, 50, 1), S_FALSE, Ink::None},
      {"far negative", ellipse(-k2e9, -k2e9, 100, 100, 3), S_FALSE, Ink::None},
      {"at the upper limits", ellipse(kMax, kMax, kMax, kMax, 2), S_FALSE, Ink::None},
      {"from the lower limits", ellipse(kMin, kMin, kMax, kMax, 2), S_FALSE, Ink::None},
      {"2e6 above", ellipse(10, -2000000, 50, 50, 1), S_FALSE, Ink::None},
      {"negative sizes reaching back", ellipse(60, 40, -k2e9, -k2e9, 1), S_FALSE, Ink::None},
      {"huge circle through the overlay", ellipse(hx, hy, k2p30, k2p30, 3), S_FALSE, Ink::Along,
       ShadowedNear(3.0f, static_cast<float>(hx), static_cast<float>(hy), static_cast<float>(k2p30),
                    static_cast<float>(k2p30), 3.0f)},
      // A needle: 796 wide and 2^31 high, its sharp end just above the
      // overlay, its sides running down through it.
      {"needle through the overlay", ellipse(50 - 398, -29, 796, kMax, 3), S_FALSE, Ink::Along,
       ShadowedNear(3.0f, -348.0f, -29.0f, 796.0f, static_cast<float>(kMax), 3.0f)},
      // So wide a pen covers the whole overlay from the ordinary path.
      {"pen of 2^20", ellipse(20, 10, 60, 50, 1 << 20), S_FALSE, Ink::Full},
      {"pen at the int32 limit", ellipse(20, 10, 60, 50, kMax), S_FALSE, Ink::Full},
      {"negative pen at the limit", ellipse(20, 10, 60, 50, kMin), S_FALSE, Ink::Any},
  };
  RunCases(cases, Plain, ellipse(20, 15, 50, 40, 3));
}

TEST(ExtremeArguments, DrawRedEyeCursor) {
  auto redEye = [](int32_t x, int32_t y, int32_t w, int32_t h) -> Draw {
    return [=](IGDIDrawHelper* p) { return p->DrawRedEyeCursor(x, y, w, h); };
  };
  // A ring whose right side, with its marker, lies in the overlay at (50, 40).
  const int32_t hx = 50 - k2e9, hy = 40 - k1e9;
  // r is the column of the ring's right edge, 50 - 2e9 + 2e9, and cy its middle row. The pieces of
  // the marker span columns 43 to 50 and rows 32 to 48. The list has to be complete, as a drawn
  // piece that is absent from it counts as stray ink.
  const double r = 50, cy = 40;
  std::vector<Path> rightMarker = {
      SegmentNear(r - 2, cy - 6, r - 1, cy - 6, 1), SegmentNear(r - 2, cy + 6, r - 1, cy + 6, 1),
      SegmentNear(r - 6, cy, r - 5, cy, 1),         SegmentNear(r - 1, cy - 5, r - 1, cy + 5, 1),
      SegmentNear(r - 4, cy, r - 2, cy, 1),         SegmentNear(r - 2, cy - 8, r, cy - 8, 1),
      SegmentNear(r - 2, cy + 8, r, cy + 8, 1),     SegmentNear(r - 7, cy - 1, r - 7, cy + 1, 1)};
  for (const Path& p : RectNear(r - 2, cy - 7, 2, 14, 1)) rightMarker.push_back(p);
  for (const Path& p : RectNear(r - 6, cy - 1, 4, 2, 1)) rightMarker.push_back(p);
  rightMarker.push_back(EllipseNear(hx, hy, k2e9, k2e9, 2));
  const std::vector<Case> cases = {
      {"far", redEye(k2e9, k2e9, 100, 100), S_FALSE, Ink::None},
      {"at the upper limits", redEye(kMax, kMax, kMax, kMax), S_FALSE, Ink::None},
      {"from the lower limits", redEye(kMin, kMin, kMax, kMax), S_FALSE, Ink::None},
      {"2e6 above", redEye(10, -2000000, 60, 60), S_FALSE, Ink::None},
      {"negative sizes: centre mark far away", redEye(50, 40, -k2e9, -k2e9), S_FALSE, Ink::None},
      {"huge ring through the overlay", redEye(hx, hy, k2e9, k2e9), S_FALSE, Ink::Along,
       rightMarker},
  };
  RunCases(cases, Plain, redEye(20, 10, 60, 50));
}

TEST(ExtremeArguments, DrawBrushCursor) {
  // Declared before the cases and alive until the test ends, because each Draw keeps only the path
  // pointer taken from it.
  const overlay_ink::IconFile icon;
  auto brush = [&icon](int32_t x, int32_t y, int32_t size, int32_t ix, int32_t iy, int32_t isize,
                       int32_t type) -> Draw {
    const wchar_t* path = icon.path();
    return [=](IGDIDrawHelper* p) {
      return p->DrawBrushCursor(x, y, size, 0x20, ix, iy, isize, 0x08, path, type);
    };
  };
  const int32_t hx = 50 - k2e9, hy = 40 - k1e9;

  // In the case with an edge in view, the left side runs down column 50 while the other sides and
  // the centre are about 1e9 pixels away. The square around the overlay starts at 50 - 1e9 and is
  // 2e9 wide, so its centre is (50, 40): all sides are out of view and only the icon remains.
  const std::vector<Case> cases = {
      {"round, far", brush(k2e9, k2e9, 100000000, k2e9, k2e9, 50, 1), S_FALSE, Ink::None},
      {"round, at the limits", brush(kMax, kMin, kMax, kMin, kMax, kMax, 1), S_FALSE, Ink::None},
      {"round, 2e6 above", brush(10, -2000000, 40, 10, -2000000, 20, 1), S_FALSE, Ink::None},
      {"round, huge outline through the overlay",
       brush(hx, hy, k2e9, k2e9, k2e9, 10, 1),
       S_FALSE,
       Ink::Along,
       {EllipseNear(hx, hy, k2e9, k2e9, 2)}},
      {"square, edge through the overlay", brush(50, -k1e9, k2e9, 0, 0, 0, 2), S_FALSE, Ink::Along,
       RectNear(50, -k1e9, k2e9, k2e9, 2)},
      {"square, from the lower limits", brush(kMin, kMin, kMin, 0, 0, 0, 2), S_FALSE, Ink::None},
      {"square around the overlay, icon in view", brush(50 - k1e9, 40 - k1e9, k2e9, 0, 0, 0, 2),
       S_FALSE, Ink::Icon},
      {"square, at the upper limits", brush(kMax, kMax, kMax, 0, 0, 0, 2), S_FALSE, Ink::None},
  };
  RunCases(cases, Plain, brush(20, 10, 40, 30, 20, 20, 1));
}

TEST(ExtremeArguments, DrawSpotRemovalCursor) {
  auto spot = [](int32_t x, int32_t y, int32_t radius, int32_t tick) -> Draw {
    return [=](IGDIDrawHelper* p) { return p->DrawSpotRemovalCursor(x, y, radius, tick); };
  };
  // A circle of radius 2^29 whose right tick lies in the overlay.
  const int32_t tick = 7, x = 43 - k2p30, y = 40 - k2p29 - tick;
  // The circle goes through floats and so moves to column 64 and row 32, as in the ellipse test.
  // The tick below does not: it keeps its integer place, 7 pixels to either side of column 50,
  // from 43 to 57.
  std::vector<Path> right = ShadowedNear(2.0f, static_cast<float>(int64_t{x} + tick),
                                         static_cast<float>(int64_t{y} + tick),
                                         static_cast<float>(k2p30), static_cast<float>(k2p30), 2);
  for (const Path& p : RectNear(43, 39, 14, 2, 1)) right.push_back(p);
  right.push_back(SegmentNear(44, 40, 56, 40, 1));
  const std::vector<Case> cases = {
      {"2e6 above", spot(10, -2000000, 50, 7), S_FALSE, Ink::None},
      {"at the upper limits", spot(kMax, kMax, kMax, kMax), S_FALSE, Ink::None},
      {"from the lower limits", spot(kMin, kMin, kMax, kMax), S_FALSE, Ink::None},
      {"negative radius reaching back", spot(50, 40, -k2e9, 7), S_FALSE, Ink::None},
      {"huge circle with its right tick in view", spot(x, y, k2p29, tick), S_FALSE, Ink::Along,
       right},
  };
  RunCases(cases, Plain, spot(20, 10, 25, 6));
}

TEST(ExtremeArguments, DrawSpotRemovalEllipse) {
  auto spot = [](float x, float y, float w, float h, int32_t pw, BYTE e, BYTE c) -> Draw {
    return [=](IGDIDrawHelper* p) {
      return p->DrawSpotRemovalEllipse(x, y, w, h, 0xFFFFFFFF, pw, e, c);
    };
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  // The wide outline moved in by half its pen, as the slot places it.
  const float hx = 60.0f - static_cast<float>(k2p30), hy = 40.0f - static_cast<float>(k2p29),
              hw = static_cast<float>(k2p30);
  // The pen of 3 is split into a whole half of 1 and a remainder of 1, which move the outline in
  // separately.
  const float pw = 3.0f, half = 1.0f, odd = 1.0f;
  // The brackets fix the order in which the single precision sums round. Regrouping them can
  // change the result for floats, and the reference must round as the drawing does.
  const std::vector<Path> through =
      ShadowedNear(pw, (half + hx) + odd, (half + hy) + odd, ((hw - pw) - odd) - 1.0f,
                   ((hw - pw) - odd) - 1.0f, pw);
  // Comparisons with a NaN are false, so it slips through a range check that only asks whether a
  // value is too small or too large. The largest floats overflow to infinity when added, and 3e9
  // does not fit an int32.
  const std::vector<Case> cases = {
      {"not a number", spot(nan, 10, 20, 20, 3, 1, 1), S_FALSE, Ink::None},
      {"not a number in the size", spot(10, 10, nan, nan, 3, 1, 1), S_FALSE, Ink::None},
      {"infinite size", spot(10, 10, inf, 20, 3, 1, 1), S_FALSE, Ink::None},
      {"infinite origin", spot(-inf, inf, 20, 20, 3, 1, 1), S_FALSE, Ink::None},
      {"largest floats", spot(big, -big, big, big, 3, 1, 1), S_FALSE, Ink::None},
      {"2e6 away", spot(2e6f, 2e6f, 50, 50, 3, 1, 1), S_FALSE, Ink::None},
      {"2e6 to the left", spot(-2e6f, 10, 20, 20, 3, 1, 1), S_FALSE, Ink::None},
      {"beyond int32", spot(3e9f, -3e9f, 1e9f, 1e9f, 3, 1, 1), S_FALSE, Ink::None},
      {"huge outline through the overlay", spot(hx, hy, hw, hw, 3, 1, 0), S_FALSE, Ink::Along,
       through},
      // So wide a pen covers the whole overlay from its path around it.
      {"pen of 2^20", spot(20, 10, 40, 30, 1 << 20, 1, 1), S_FALSE, Ink::Full},
      {"negative pen at the limit", spot(20, 10, 40, 30, kMin, 1, 1), S_FALSE, Ink::Any},
  };
  RunCases(cases, Plain, spot(20, 10, 50, 40, 3, 1, 1));
}

TEST(ExtremeArguments, DrawArrow) {
  auto arrow = [](int32_t x, int32_t y, int32_t size) -> Draw {
    return [=](IGDIDrawHelper* p) { return p->DrawArrow(x, y, size, 0xFF20C040); };
  };
  // Computed in int64 because 4 * 2e9 = 8e9 exceeds int32. The integer divisions are part of the
  // shape, and the corners must stay in outline order: tip, one foot, the notch, the other foot.
  auto corners = [](int64_t x, int64_t y, int64_t s) {
    return std::vector<Pt>{{double(x + s / 2), double(y)},
                           {double(x), double(y + s)},
                           {double(x + s / 2), double(y + (4 * s) / 5)},
                           {double(x + s), double(y + s)}};
  };
  // In the last case the tip is at (50 - 1e9 + 1e9, 10) = (50, 10) and each side moves one column
  // for every two rows. At row 70 the head covers columns 20 to 80, while the notch lies 1.6e9
  // rows below.
  const std::vector<Case> cases = {
      {"far", arrow(k2e9, k2e9, 100), S_FALSE, Ink::None},
      {"at the upper limits", arrow(kMax, kMax, kMax), S_FALSE, Ink::None},
      {"at the lower limits", arrow(kMin, kMin, kMin), S_FALSE, Ink::None},
      {"2e6 above", arrow(10, -2000000, 60), S_FALSE, Ink::None},
      {"negative size reaching back", arrow(50, 70, -k2e9), S_FALSE, Ink::None},
      {"huge head with its tip in view",
       arrow(50 - k1e9, 10, k2e9),
       S_FALSE,
       Ink::Polygon,
       {},
       corners(50 - k1e9, 10, k2e9)},
  };
  RunCases(cases, Plain, arrow(30, 10, 40));
}

TEST(ExtremeArguments, DrawToneCurve) {
  const DWORD band = overlay_test::ColorBytes(0xFF, 0x20, 0x60, 0xA0);
  auto prepare = [band](Helper& h) {
    ASSERT_EQ(h->InitBuffer(kW, kH, 0, 0), S_OK);
    ASSERT_EQ(h->SetToneCurveColor(&band), S_OK);
  };
  auto curve = [](std::vector<POINT> pts, std::vector<POINT> max, std::vector<POINT> min,
                  BYTE range) -> Draw {
    // mutable is needed because data() on a captured vector otherwise gives a pointer to const
    // POINT. The vectors live inside the Draw, so the pointers stay valid during the call.
    return [=](IGDIDrawHelper* p) mutable {
      return p->DrawToneCurve(pts.data(), max.data(), min.data(), range);
    };
  };
  // Builds the 256 points of one list from a function of the index. DrawToneCurve is given no
  // count, so a list must not be made shorter.
  auto list = [](auto f) {
    std::vector<POINT> v(256);
    for (int i = 0; i < 256; ++i) v[i] = f(i);
    return v;
  };
  const auto nearLimit = list([](int i) { return POINT{kMax - i, kMax - 2 * i}; });
  const auto lowest = list([](int i) { return POINT{i, kMin}; });
  const auto highest = list([](int i) { return POINT{i, kMax}; });
  const auto zigzag = list([](int i) { return POINT{i, i % 2 ? (1 << 20) : -(1 << 20)}; });
  const auto farAway = list([](int i) { return POINT{i, -2000000 - i}; });
  // The zigzag has three references because the curve is expected on its own row and one row above
  // and below. In the band between the limits the columns run from 0 to 255 and so cover all 100
  // of the overlay. In the band far above, both bounds are above row 0.
  const std::vector<Case> cases = {
      {"points near the upper limits", curve(nearLimit, nearLimit, nearLimit, 1), S_OK, Ink::None},
      {"points at the lowest row", curve(lowest, lowest, highest, 0), S_OK, Ink::None},
      {"points at the highest row", curve(highest, highest, lowest, 0), S_OK, Ink::None},
      {"zigzag of 2^20",
       curve(zigzag, zigzag, zigzag, 0),
       S_OK,
       Ink::Along,
       {SplineNear(zigzag, 0), SplineNear(zigzag, -1), SplineNear(zigzag, 1)}},
      // Bounds at the two limits: every column of the band spans the overlay.
      {"band between the limits", curve(farAway, lowest, highest, 1), S_OK, Ink::Full},
      {"band far above", curve(farAway, farAway, lowest, 1), S_OK, Ink::None},
  };
  // The ordinary curve stays inside the overlay: x goes from 0 to 85 and y from 60 up to 18, with
  // the bounds 10 rows above and below it.
  const auto ordinaryPts = list([](int i) { return POINT{i / 3, 60 - i / 6}; });
  const auto ordinaryMax = list([](int i) { return POINT{i / 3, 50 - i / 6}; });
  const auto ordinaryMin = list([](int i) { return POINT{i / 3, 70 - i / 6}; });
  RunCases(cases, prepare, curve(ordinaryPts, ordinaryMax, ordinaryMin, 1));
}

const DWORD kLine = overlay_test::ColorBytes(0xFF, 0xE0, 0x40, 0x20);

// Shared by the two line tests and the mixed test. It differs from Plain in the third InitBuffer
// argument and in setting a line style.
void WithLineStyle(Helper& h) {
  ASSERT_EQ(h->InitBuffer(kW, kH, 1, 0), S_OK);
  ASSERT_EQ(h->SetIrregularLineStyle(0, &kLine, 0), S_OK);
}

TEST(ExtremeArguments, ConnectPointsWithLine) {
  auto lines = [](std::vector<POINT> pts) -> Draw {
    return [=](IGDIDrawHelper* p) {
      return p->ConnectPointsWithLine(pts.data(), static_cast<int32_t>(pts.size()));
    };
  };
  // The polyline lands on what the overlay holds: start from a clear one.
  auto prepare = [](Helper& h) {
    WithLineStyle(h);
    ASSERT_EQ(h->CleanDrawGraph(), S_FALSE);
  };
  // Differences such as 2e9 - (-2e9) exceed int32, which the first two cases bring about. In the
  // last one the way back is so long that it stays on row 60 across the overlay to within a
  // millionth of a pixel, so two horizontal lines starting at column 50 are expected.
  std::vector<Case> cases = {
      {"across at 2e9",
       lines({{-k2e9, 40}, {k2e9, 40}}),
       S_OK,
       Ink::Along,
       {SegmentNear(-k2e9, 40, k2e9, 40, 1)}},
      {"diagonal from -2e9 to 2e9",
       lines({{-k2e9, -k2e9}, {k2e9, k2e9}}),
       S_OK,
       Ink::Along,
       {SegmentNear(-k2e9, -k2e9, k2e9, k2e9, 1)}},
      {"short, far away", lines({{k2e9, k2e9}, {k2e9 + 3, k2e9}}), S_OK, Ink::None},
      {"around the limits", lines({{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}}), S_OK,
       Ink::None},
      {"out to the limit and back",
       lines({{50, 40}, {kMax, 40}, {50, 60}}),
       S_OK,
       Ink::Along,
       {SegmentNear(50, 40, kMax, 40, 1), SegmentNear(kMax, 40, 50, 60, 1)}},
  };
  // Scribbled pixels would stay: the cases start from the cleared overlay.
  for (Case& c : cases) {
    // Copied first and captured by value: a wrapper that called c.draw itself would call itself
    // without end once it is assigned.
    const Draw draw = c.draw;
    c.draw = [draw](IGDIDrawHelper* p) {
      p->CleanDrawGraph();
      return draw(p);
    };
  }
  const Draw ordinary = lines({{10, 10}, {60, 30}, {20, 70}});
  // The clearing belongs to the ordinary drawing too, otherwise the lines of the case before would
  // remain and the comparison with the fresh object would fail.
  RunCases(cases, prepare, [ordinary](IGDIDrawHelper* p) {
    p->CleanDrawGraph();
    return ordinary(p);
  });
}

TEST(ExtremeArguments, UpdateIrregularLine) {
  auto irregular = [](std::vector<POINT> pts, std::vector<BYTE> flags) -> Draw {
    return [=](IGDIDrawHelper* p) {
      // The count comes from the points alone, so the list of flags must be at least as long.
      return p->UpdateIrregularLine(pts.data(), flags.data(), static_cast<int32_t>(pts.size()),
                                    2.0);
    };
  };
  // Unlike the polyline cases, nothing clears the overlay here, so Ink::None also requires the
  // call itself to remove the scribbled pixels.
  const std::vector<Case> cases = {
      {"close points far away", irregular({{k2e9, k2e9}, {k2e9 + 3, k2e9 + 4}}, {1, 1}), S_OK,
       Ink::None},
      {"control point at the lower limits", irregular({{kMin, kMin}}, {1}), S_OK, Ink::None},
      {"close points at the upper limit", irregular({{kMax, 5}, {kMax - 3, 5}}, {1, 1}), S_OK,
       Ink::None},
  };
  RunCases(cases, WithLineStyle, irregular({{10, 10}, {13, 14}, {16, 18}}, {1, 0, 1}));
}

}  // namespace

namespace {

// Arguments mixed from the overlay's range, far values and the limits, drawn
// from a fixed seed: every slot returns promptly on each and afterwards still
// draws an ordinary shape exactly as a fresh object does.
TEST(ExtremeArguments, MixedArgumentsReturnPromptly) {
  // Must not be zero: the shifts and exclusive ors below would then return zero for ever. Starting
  // from a constant makes a failure repeatable.
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  // Picks one of six ranges with nearly equal chance: -50 to 149 around the overlay, up to 2
  // million away, any 32-bit pattern, within 3 of either limit, -1000 to 999, or plus or minus
  // 2e9. Mixing them lets a position in view meet an extreme size, and the reverse.
  auto pick = [&]() -> int32_t {
    switch (next() % 6) {
      case 0:
        return static_cast<int32_t>(next() % 200) - 50;
      case 1:
        return static_cast<int32_t>(next() % 4000000) - 2000000;
      case 2:
        return static_cast<int32_t>(next());
      case 3:
        return (next() & 1) ? kMax - static_cast<int32_t>(next() % 4)
                            : kMin + static_cast<int32_t>(next() % 4);
      case 4:
        return static_cast<int32_t>(next() % 2000) - 1000;
      default:
        return (next() & 1) ? k2e9 : -k2e9;
    }
  };
  // One pick in five is a NaN and one is infinity or a value near the lowest float. The others
  // come from pick, half of them scaled by 0.37 so that fractions occur as well.
  auto pickF = [&]() -> float {
    switch (next() % 5) {
      case 0:
        return std::numeric_limits<float>::quiet_NaN();
      case 1:
        return (next() & 1) ? std::numeric_limits<float>::infinity() : -3e38f;
      default:
        return static_cast<float>(pick()) * ((next() & 1) ? 1.0f : 0.37f);
    }
  };
  const Draw ordinary = [](IGDIDrawHelper* p) { return p->DrawEllipse(20, 15, 50, 40, 0, 3); };
  for (int i = 0; i < 40; ++i) {
    // The remainder keeps its sign, so the pen width lies between -4999 and 4999. Wider pens have
    // cases of their own above.
    const int32_t a = pick(), b = pick(), c = pick(), d = pick(), e = pick(), f = pick(),
                  g = pick(), pw = pick() % 5000;
    const float fa = pickF(), fb = pickF(), fc = pickF(), fd = pickF();
    std::vector<POINT> pts(256), pmax(256), pmin(256);
    for (int k = 0; k < 256; ++k) {
      pts[k] = {pick(), pick()};
      pmax[k] = {pick(), pick()};
      pmin[k] = {pick(), pick()};
    }
    const std::vector<BYTE> flags(256, 1);
    // No geometry is worked out for random arguments, so each case checks the return code, the
    // time limit and the drawing that follows. The code must be the same whatever the arguments
    // are.
    const std::vector<Case> cases = {
        {"ellipse", [=](IGDIDrawHelper* p) { return p->DrawEllipse(a, b, c, d, 0, pw); }, S_FALSE,
         Ink::Any},
        {"red eye", [=](IGDIDrawHelper* p) { return p->DrawRedEyeCursor(a, b, c, d); }, S_FALSE,
         Ink::Any},
        {"round brush",
         [=](IGDIDrawHelper* p) { return p->DrawBrushCursor(a, b, c, 0, d, e, f, 0, nullptr, 1); },
         S_FALSE, Ink::Any},
        {"square brush",
         [=](IGDIDrawHelper* p) { return p->DrawBrushCursor(a, b, c, 0, 0, 0, 0, 0, nullptr, 2); },
         S_FALSE, Ink::Any},
        {"spot cursor", [=](IGDIDrawHelper* p) { return p->DrawSpotRemovalCursor(a, b, c, g); },
         S_FALSE, Ink::Any},
        {"spot ellipse",
         [=](IGDIDrawHelper* p) {
           return p->DrawSpotRemovalEllipse(fa, fb, fc, fd, 0xFFFFFFFF, pw, 1, 1);
         },
         S_FALSE, Ink::Any},
        {"arrow", [=](IGDIDrawHelper* p) { return p->DrawArrow(a, b, c, 0xFF00FF00); }, S_FALSE,
         Ink::Any},
        {"tone curve",
         [=](IGDIDrawHelper* p) mutable {
           return p->DrawToneCurve(pts.data(), pmax.data(), pmin.data(), 1);
         },
         S_OK, Ink::Any},
        {"polyline", [=](IGDIDrawHelper* p) { return p->ConnectPointsWithLine(pts.data(), 256); },
         S_OK, Ink::Any},
        {"irregular line",
         [=](IGDIDrawHelper* p) {
           return p->UpdateIrregularLine(pts.data(), flags.data(), 256, 2.0);
         },
         S_OK, Ink::Any},
    };
    // Prepared with a line style because the line slots are among the cases. The ordinary ellipse
    // must replace whatever the mixed call left, including lines that were added to the scribbled
    // pixels.
    RunCases(cases, WithLineStyle, ordinary);
  }
}

}  // namespace
