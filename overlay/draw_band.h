// Drawing kept to a band around the bitmap. A host may hand any int32 or
// float to a drawing slot, but GDI+ recurses without bound flattening paths
// far outside its bitmap, or with very wide pens, and takes seconds per line
// near the int32 limits. So every coordinate, size and pen width the drawing
// slots hand to GDI+ goes through a Band: geometry inside the band reaches
// GDI+ unchanged (the same call, the same pixels); beyond it, the part that
// can reach the bitmap is cut out and drawn, the rest is dropped. The band is
// wider than any stroke reaches, so the visible pixels are those of the whole
// drawing clipped to the bitmap. Non-finite floats are nothing to draw.
#pragma once

#include <cstdint>

#include "gdiplus_ops.h"

// The one clamp of drawing coordinates: v limited to [lo, hi], formed from a
// 64-bit value so that sums of int32 arguments never wrap on the way.
int32_t ClampToBand(int64_t v, int32_t lo, int32_t hi);

class DrawBand {
 public:
  // The band around a width x height bitmap: the bitmap grown on every side
  // by its larger side plus 1024 pixels.
  DrawBand(int32_t width, int32_t height);

  // Axis-aligned shapes: their corners are clamped to the band, which moves
  // only edges that lie beyond any pixel's reach.
  void DrawRectangle(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, int64_t x, int64_t y, int64_t w,
                     int64_t h) const;
  void FillRectangle(gdip_ops::GpGraphics* g, gdip_ops::GpSolidFill* brush, int64_t x, int64_t y,
                     int64_t w, int64_t h) const;
  void DrawImageRect(gdip_ops::GpGraphics* g, gdip_ops::GpImage* image, int64_t x, int64_t y,
                     int64_t w, int64_t h) const;

  // A line: cut to the band where it leaves it.
  void DrawLine(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, int64_t x1, int64_t y1, int64_t x2,
                int64_t y2) const;
  // An open polyline: each stretch inside the band is drawn as one polyline.
  void DrawLines(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, const POINT* points,
                 int32_t count) const;
  // The ellipse in the rectangle (x, y, w, h); integral chooses the integer
  // GDI+ call for rectangles that stay inside the band. Beyond the band the
  // arcs that lie inside it are drawn as fine polylines. Pens reach GDI+ at
  // most six band margins wide (wider, one would cover every pixel from any
  // path inside the band); a wider pen that covers the whole bitmap from
  // this path fills it.
  void DrawEllipse(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, double x, double y, double w,
                   double h, bool integral) const;
  // A filled quadrilateral (alternate fill mode), cut to the band beyond it.
  void FillPolygon4(gdip_ops::GpGraphics* g, gdip_ops::GpSolidFill* brush,
                    const int64_t xy[8]) const;
  // 3n + 1 points of n joined cubic segments, each point moved down by dy:
  // inside the band the points as they are stored (already moved); beyond
  // it the segments are split until each piece lies inside the band or out
  // of reach, and the pieces inside are drawn.
  void DrawBeziers(gdip_ops::GpGraphics* g, gdip_ops::GpPen* pen, const POINT* stored,
                   const POINT* source, int32_t dy, int32_t count) const;

 private:
  bool Holds(double x, double y) const;
  int32_t ClampX(int64_t v) const { return ClampToBand(v, m_left, m_right); }
  int32_t ClampY(int64_t v) const { return ClampToBand(v, m_top, m_bottom); }

  int32_t m_width, m_height;
  int32_t m_left, m_top, m_right, m_bottom;  // the band, inclusive
  double m_margin;
};
