// The one layer through which every overlay drawing reaches GDI+. It wraps the
// flat interface and never starts or stops GDI+: the host has done that.
// No status is turned into a result: a failing call simply has no effect,
// and a null graphics, pen or brush makes every call on it fail harmlessly.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

namespace gdip_ops {

using Gdiplus::GpBrush;
using Gdiplus::GpGraphics;
using Gdiplus::GpImage;
using Gdiplus::GpPen;
using Gdiplus::GpSolidFill;

// A colour kept as 4 bytes in memory order alpha, red, green, blue, as the
// host hands it over, turned into the 32-bit ARGB value GDI+ takes.
inline uint32_t ArgbFromColorBytes(const void* pColor) {
  const BYTE* b = static_cast<const BYTE*>(pColor);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// A GDI+ bitmap object over caller-owned 32 bpp ARGB pixels; drawing lands in
// those pixels. Null only when the wrapper object itself cannot be allocated;
// a refused image (width 0, say) still yields an object whose drawing fails.
Gdiplus::Bitmap* CreateBitmapOver(int32_t width, int32_t height, int32_t stride, BYTE* pixels);
// Deletes the bitmap object and disposes its image.
void DeleteBitmap(Gdiplus::Bitmap* pBitmap);

void DeleteGraphics(GpGraphics* g);
void DeletePen(GpPen* pen);
void DeleteBrush(GpSolidFill* brush);
void DisposeImage(GpImage* image);

// One GDI+ object of a call, released by its deletion above when the scope
// closes. It hands itself to the operations below as the plain pointer (null
// when the object could not be made); a temporary cannot, so no pointer
// outlives its owner.
template <class T>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T* p) : m_p(p) {}
  ~Owned() { Release(); }
  Owned(Owned&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Release();
      m_p = other.m_p;
      other.m_p = nullptr;
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  operator T*() const& { return m_p; }
  operator T*() const&& = delete;
  T* get() const { return m_p; }
  // Releases the object held, then holds p.
  void reset(T* p = nullptr) {
    Release();
    m_p = p;
  }

 private:
  void Release() {
    if (m_p) Delete(m_p);
    m_p = nullptr;
  }
  static void Delete(GpGraphics* g) { DeleteGraphics(g); }
  static void Delete(GpPen* pen) { DeletePen(pen); }
  static void Delete(GpSolidFill* brush) { DeleteBrush(brush); }
  static void Delete(GpImage* image) { DisposeImage(image); }
  static void Delete(Gdiplus::Bitmap* bitmap) { DeleteBitmap(bitmap); }

  T* m_p = nullptr;
};

// The SDK bitmap object's native image handle and last status: the object is
// the host's binary interface (slot table, native handle, last status).
GpImage* NativeImageOf(const Gdiplus::Image* pImage);
void SetLastStatusOf(Gdiplus::Image* pImage, Gdiplus::Status status);

// Null when there is no bitmap or GDI+ refuses.
Owned<GpGraphics> GraphicsOnBitmap(Gdiplus::Bitmap* pBitmap);
Owned<GpGraphics> GraphicsOnDC(HDC hdc);

inline constexpr int kSmoothingHighSpeed = 1;
inline constexpr int kSmoothingHighQuality = 2;
inline constexpr int kSmoothingAntiAlias = 4;
void SetSmoothing(GpGraphics* g, int mode);

// A pen of width 1.0 in world units.
Owned<GpPen> CreatePen(uint32_t argb);
void SetPenWidth(GpPen* pen, float width);
void SetPenColor(GpPen* pen, uint32_t argb);
// 0 without a pen.
float PenWidthOf(GpPen* pen);
uint32_t PenColorOf(GpPen* pen);

Owned<GpSolidFill> CreateSolidBrush(uint32_t argb);

// Integer pixels; rectangles as x, y, width, height.
void DrawLine(GpGraphics* g, GpPen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawLines(GpGraphics* g, GpPen* pen, const POINT* points, int32_t count);
void DrawRectangle(GpGraphics* g, GpPen* pen, int32_t x, int32_t y, int32_t w, int32_t h);
void FillRectangle(GpGraphics* g, GpSolidFill* brush, int32_t x, int32_t y, int32_t w, int32_t h);
void DrawEllipse(GpGraphics* g, GpPen* pen, int32_t x, int32_t y, int32_t w, int32_t h);
void DrawEllipseF(GpGraphics* g, GpPen* pen, float x, float y, float w, float h);
// Four points, alternate fill mode.
void FillPolygon4(GpGraphics* g, GpSolidFill* brush, const POINT points[4]);
// 3n + 1 points: n joined cubic segments.
void DrawBeziers(GpGraphics* g, GpPen* pen, const POINT* points, int32_t count);

// The same in float pixels, for geometry cut out of a larger drawing.
void DrawLineF(GpGraphics* g, GpPen* pen, float x1, float y1, float x2, float y2);
void DrawLinesF(GpGraphics* g, GpPen* pen, const Gdiplus::PointF* points, int32_t count);
void FillPolygonF(GpGraphics* g, GpSolidFill* brush, const Gdiplus::PointF* points, int32_t count);
void DrawBeziersF(GpGraphics* g, GpPen* pen, const Gdiplus::PointF* points, int32_t count);

// Null when the file cannot be read.
Owned<GpImage> LoadImageFromFile(const wchar_t* path);
void DrawImageRect(GpGraphics* g, GpImage* image, int32_t x, int32_t y, int32_t w, int32_t h);

// The encoder records, as GDI+ reports them.
Gdiplus::Status GetImageEncodersSize(UINT* count, UINT* size);
Gdiplus::Status GetImageEncoders(UINT count, UINT size, Gdiplus::ImageCodecInfo* encoders);

// Test seam: while set, the two encoder queries above go to these instead of
// GDI+ (null restores GDI+).
struct EncoderQuery {
  Gdiplus::Status (*getSize)(UINT* count, UINT* size);
  Gdiplus::Status (*getEncoders)(UINT count, UINT size, Gdiplus::ImageCodecInfo* encoders);
};
void SetEncoderQueryForTesting(const EncoderQuery* query);
// Saves with one parameter: quality, one 32-bit long value.
Gdiplus::Status SaveImageToFile(GpImage* image, const wchar_t* path, const CLSID* encoder,
                                int32_t quality);

// Test seam: while a recorder is set, every drawing call above reports its
// geometry and the state of its pen or brush and graphics, after the call.
struct DrawCall {
  enum Kind { Line, Lines, Rectangle, FillRectangle, Ellipse, FillPolygon, Beziers, Image };
  Kind kind;
  double x, y, w, h;                     // a line's x1, y1, x2, y2; unused for point lists
  std::vector<POINT> points;             // polylines, polygons and Bezier splines
  uint32_t argb;                         // the pen's or the brush's colour; 0 for images
  float penWidth;                        // 0 for fills and images
  int smoothing;                         // the graphics' smoothing mode, -1 without graphics
  std::vector<Gdiplus::PointF> pointsF;  // the float point lists
};
using DrawRecorder = void (*)(const DrawCall& call, void* context);
void SetDrawRecorderForTesting(DrawRecorder recorder, void* context);

}  // namespace gdip_ops
