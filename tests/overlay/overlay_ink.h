// Plain geometry references for the drawing tests. Anti-aliasing and stroke
// rasterisation are GDI+'s business, so the tests judge drawn pixels by
// distance: every inked pixel must lie near a path the drawing was asked for,
// and every stretch of such a path must have ink next to it. Pixel centres
// sit at integer coordinates, as GDI+ places them.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "overlay_fixture.h"

namespace overlay_ink {

struct Pt {
  double x, y;
};

// Points along the stroke's centre line, with the stroke's half width.
struct Path {
  std::vector<Pt> samples;
  double halfWidth = 0.5;
};

inline Path Line(double x1, double y1, double x2, double y2, double penWidth = 1.0) {
  Path p;
  p.halfWidth = std::fabs(penWidth) / 2;
  const int n = 1 + static_cast<int>(std::ceil(std::hypot(x2 - x1, y2 - y1) * 4));
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    p.samples.push_back({x1 + t * (x2 - x1), y1 + t * (y2 - y1)});
  }
  return p;
}

// The four edges of the rectangle (x, y, w, h) through its corners.
inline Path RectOutline(double x, double y, double w, double h, double penWidth = 1.0) {
  Path p;
  p.halfWidth = std::fabs(penWidth) / 2;
  const Pt c[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  for (int e = 0; e < 4; ++e) {
    const Path edge = Line(c[e].x, c[e].y, c[e + 1].x, c[e + 1].y, penWidth);
    p.samples.insert(p.samples.end(), edge.samples.begin(), edge.samples.end());
  }
  return p;
}

// The outline of the ellipse inscribed in (x, y, w, h).
inline Path EllipseOutline(double x, double y, double w, double h, double penWidth = 1.0) {
  Path p;
  p.halfWidth = std::fabs(penWidth) / 2;
  const double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
  const int n = std::max(64, static_cast<int>((std::fabs(rx) + std::fabs(ry)) * 8));
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    p.samples.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

// Even-odd rule, the fill mode the arrow uses.
inline bool InsidePolygon(const std::vector<Pt>& poly, double px, double py) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[i], b = poly[j];
    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

inline double DistanceToSegment(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

inline double DistanceToPolygonEdge(const std::vector<Pt>& poly, double px, double py) {
  double best = 1e300;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    best = std::min(best, DistanceToSegment({px, py}, poly[j], poly[i]));
  return best;
}

// A copy of the overlay as 32-bit ARGB values, row by row.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t at(int32_t x, int32_t y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline Image Snapshot(const overlay_test::Helper& h) {
  const auto f = h.fields();
  Image img;
  img.width = f.nWidth;
  img.height = f.nHeight;
  img.px.resize(static_cast<size_t>(f.nWidth) * static_cast<size_t>(f.nHeight));
  if (f.lpTargetBuffer) memcpy(img.px.data(), f.lpTargetBuffer, img.px.size() * 4);
  return img;
}

// Fills the overlay with a pattern a drawing must replace.
inline void Scribble(const overlay_test::Helper& h) {
  const auto f = h.fields();
  memset(f.lpTargetBuffer, 0xA7, static_cast<size_t>(f.nBufferSize));
}

inline uint8_t Alpha(uint32_t v) { return static_cast<uint8_t>(v >> 24); }
inline uint8_t Red(uint32_t v) { return static_cast<uint8_t>(v >> 16); }
inline uint8_t Green(uint32_t v) { return static_cast<uint8_t>(v >> 8); }
inline uint8_t Blue(uint32_t v) { return static_cast<uint8_t>(v); }

// Whether two colours agree within tol per byte.
inline bool Near(uint32_t a, uint32_t b, int tol) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol)
      return false;
  return true;
}

// The icon drawn at the brush's centre: a 16 x 16 24-bit BMP whose upper
// half is one colour and lower half another, so that a flipped or shifted
// icon shows.
constexpr uint32_t kIconTop = 0xFF2040C0;
constexpr uint32_t kIconBottom = 0xFFC04020;

inline std::wstring WriteIconFile() {
  const std::wstring path = overlay_test::TempFilePath(L".bmp");
  constexpr int32_t kSide = 16, kRowBytes = kSide * 3, kBits = kRowBytes * kSide;
  std::vector<uint8_t> file(54 + kBits, 0);
  auto put32 = [&](size_t at, uint32_t v) { memcpy(&file[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { memcpy(&file[at], &v, 2); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, kSide);
  put32(22, kSide);  // bottom-up rows
  put16(26, 1);
  put16(28, 24);
  put32(34, kBits);
  for (int32_t row = 0; row < kSide; ++row) {
    // File row 0 is the image's bottom row.
    const uint32_t c = row < kSide / 2 ? kIconBottom : kIconTop;
    for (int32_t x = 0; x < kSide; ++x) {
      uint8_t* p = &file[54 + static_cast<size_t>(row * kRowBytes + x * 3)];
      p[0] = Blue(c);
      p[1] = Green(c);
      p[2] = Red(c);
    }
  }
  HANDLE hFile = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(hFile, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
  CloseHandle(hFile);
  return path;
}

class IconFile {
 public:
  IconFile() : m_path(WriteIconFile()) {}
  ~IconFile() { DeleteFileW(m_path.c_str()); }
  const wchar_t* path() const { return m_path.c_str(); }

 private:
  std::wstring m_path;
};

// What the ink check found: pixels too far from every path, path samples
// without ink nearby, and the number of inked pixels.
struct InkReport {
  int64_t inked = 0;
  int64_t stray = 0;
  int64_t bare = 0;
  std::string firstStray, firstBare;
};

// Inked pixels farther than slack from every stroke's edge.
inline void FindStray(const Image& img, const std::vector<Path>& allowed, double slack,
                      InkReport& r) {
  // Only the inked pixels need the distance search.
  for (int32_t y = 0; y < img.height; ++y) {
    for (int32_t x = 0; x < img.width; ++x) {
      if (img.at(x, y) == 0) continue;
      ++r.inked;
      double best = 1e300;
      for (const Path& path : allowed)
        for (const Pt& s : path.samples)
          best = std::min(best, std::hypot(s.x - x, s.y - y) - path.halfWidth);
      if (best > slack && r.stray++ == 0) {
        char sz[96];
        snprintf(sz, sizeof sz, "(%d, %d) = %08x, %.2f px off", x, y, img.at(x, y), best);
        r.firstStray = sz;
      }
    }
  }
}

// Path samples with no inked pixel within slack of the stroke; samples
// outside the image are not judged.
inline void FindBare(const Image& img, const std::vector<Path>& required, double slack,
                     InkReport& r) {
  for (const Path& path : required) {
    const double reach = slack + path.halfWidth;
    for (const Pt& s : path.samples) {
      if (!img.inside(static_cast<int32_t>(std::lround(s.x)),
                      static_cast<int32_t>(std::lround(s.y))))
        continue;
      bool found = false;
      for (int32_t y = static_cast<int32_t>(std::floor(s.y - reach));
           y <= static_cast<int32_t>(std::ceil(s.y + reach)) && !found; ++y)
        for (int32_t x = static_cast<int32_t>(std::floor(s.x - reach));
             x <= static_cast<int32_t>(std::ceil(s.x + reach)) && !found; ++x)
          found = img.inside(x, y) && img.at(x, y) != 0 && std::hypot(s.x - x, s.y - y) <= reach;
      if (!found && r.bare++ == 0) {
        char sz[64];
        snprintf(sz, sizeof sz, "(%.2f, %.2f)", s.x, s.y);
        r.firstBare = sz;
      }
    }
  }
}

// Ink exactly along the paths: none stray beyond slack, none missing.
inline InkReport CheckInk(const Image& img, const std::vector<Path>& paths, double slack = 1.0) {
  InkReport r;
  FindStray(img, paths, slack, r);
  FindBare(img, paths, slack, r);
  return r;
}

// Counts the pixels that differ from 0 outside the rectangle [x0, x1] x [y0, y1].
inline int64_t InkOutside(const Image& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int64_t n = 0;
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x)
      if (img.at(x, y) != 0 && (x < x0 || x > x1 || y < y0 || y > y1)) ++n;
  return n;
}

// The debug-output line of a narrow log call, as the capture receives it.
inline std::string LogLine(const std::string& text) { return "[CGDIDrawHelper]" + text + "\n"; }
inline std::string Entry(const char* name) {
  return LogLine(std::string("FUNCTION : CGDIDrawHelper::") + name + "() entry");
}
inline std::string End(const char* name) {
  return LogLine(std::string("FUNCTION : CGDIDrawHelper::") + name + "() end");
}
inline std::string NullAssert(const char* name, const char* what) {
  return LogLine(std::string("[Assert]FUNCTION : CGDIDrawHelper::") + name +
                 " , Null Pointer : " + what);
}

}  // namespace overlay_ink
