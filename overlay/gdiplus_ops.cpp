/*
 * Forwards drawing, pen, brush, image and encoder requests to the flat GDI+ functions. Creation
 * functions return an Owned holder that is empty on failure, and callers pass the held pointer to
 * the drawing functions. Each of those makes its GDI+ call first and then passes the geometry to
 * Report, which does nothing unless a test recorder is set. The recorder and the encoder override
 * are file-wide pointers with no locking, so they should be changed only while no other thread is
 * using this layer.
 */
#include "gdiplus_ops.h"

#include <cstring>
#include <new>

namespace gdip_ops {

using namespace Gdiplus;

// Where the SDK bitmap object keeps its native handle and its last status.
constexpr size_t kNativeImageOffset = 8;
constexpr size_t kLastStatusOffset = 16;
// The offsets assume 8-byte pointers: slot table at bytes 0 to 7, native handle at 8 to 15, status
// at 16 to 19. A 32-bit build yields a smaller object and stops here.
static_assert(sizeof(Gdiplus::Bitmap) == 24);

Gdiplus::Bitmap* CreateBitmapOver(int32_t width, int32_t height, int32_t stride, BYTE* pixels) {
  // The SDK object lives in GDI+ memory (its delete gives it back there); the
  // allocation is tested here because the class's own new may yield null.
  void* memory = DllExports::GdipAlloc(sizeof(Gdiplus::Bitmap));
  if (!memory) return nullptr;
  // The global placement form is spelled out because the class declares its own operator new. GDI+
  // keeps the pixel pointer without copying, so the pixels must outlive the bitmap.
  return ::new (memory) Gdiplus::Bitmap(width, height, stride, PixelFormat32bppARGB, pixels);
}

// The class's own operator delete returns the memory to GDI+, matching the GdipAlloc in
// CreateBitmapOver.
void DeleteBitmap(Gdiplus::Bitmap* pBitmap) { delete pBitmap; }

// Reads the handle by offset because the class does not expose it. The image must not be null, and
// it still owns the returned handle, so that handle must not go to DisposeImage.
GpImage* NativeImageOf(const Gdiplus::Image* pImage) {
  GpImage* image = nullptr;
  memcpy(&image, reinterpret_cast<const BYTE*>(pImage) + kNativeImageOffset, sizeof(image));
  return image;
}

// Stores the status where the object's GetLastStatus will find it, for failures of flat calls that
// bypass the object.
void SetLastStatusOf(Gdiplus::Image* pImage, Gdiplus::Status status) {
  const int32_t value = static_cast<int32_t>(status);
  memcpy(reinterpret_cast<BYTE*>(pImage) + kLastStatusOffset, &value, sizeof(value));
}

namespace {

DrawRecorder g_recorder = nullptr;
void* g_recorderContext = nullptr;

// The call is reported whether or not GDI+ accepted it, so a record shows an attempt, not painted
// pixels. The count applies to whichever of the two point lists is given.
void Report(DrawCall::Kind kind, GpGraphics* g, GpPen* pen, GpSolidFill* brush, double x, double y,
            double w, double h, const POINT* points = nullptr, int32_t count = 0,
            const PointF* pointsF = nullptr) {
  if (!g_recorder) return;
  // Defaults follow the field order of DrawCall: colour 0, pen width 0 and smoothing -1 remain
  // when the matching object is absent or its query fails.
  DrawCall call{kind, x, y, w, h, {}, 0, 0.0f, -1, {}};
  // The points are copied, so a recorder may copy the record and keep it after the caller's array
  // is gone.
  if (points && count > 0) call.points.assign(points, points + count);
  if (pointsF && count > 0) call.pointsF.assign(pointsF, pointsF + count);
  ARGB argb = 0;
  if (pen && DllExports::GdipGetPenColor(pen, &argb) == Ok) call.argb = argb;
  if (brush && DllExports::GdipGetSolidFillColor(brush, &argb) == Ok) call.argb = argb;
  REAL width = 0;
  if (pen && DllExports::GdipGetPenWidth(pen, &width) == Ok) call.penWidth = width;
  SmoothingMode mode;
  if (g && DllExports::GdipGetSmoothingMode(g, &mode) == Ok) call.smoothing = mode;
  g_recorder(call, g_recorderContext);
}

}  // namespace

// The context is handed back unchanged on each report and must stay valid while the recorder is
// set; a null recorder turns reporting off.
void SetDrawRecorderForTesting(DrawRecorder recorder, void* context) {
  g_recorder = recorder;
  g_recorderContext = context;
}

Owned<GpGraphics> GraphicsOnBitmap(Gdiplus::Bitmap* pBitmap) {
  if (!pBitmap) return Owned<GpGraphics>();
  GpGraphics* g = nullptr;
  const Status status = DllExports::GdipGetImageGraphicsContext(NativeImageOf(pBitmap), &g);
  if (status != Ok) {
    // Keeps the reason on the bitmap, since the empty holder returned next cannot carry it.
    SetLastStatusOf(pBitmap, status);
    return Owned<GpGraphics>();
  }
  return Owned<GpGraphics>(g);
}

Owned<GpGraphics> GraphicsOnDC(HDC hdc) {
  GpGraphics* g = nullptr;
  if (DllExports::GdipCreateFromHDC(hdc, &g) != Ok) return Owned<GpGraphics>();
  return Owned<GpGraphics>(g);
}

void DeleteGraphics(GpGraphics* g) {
  if (g) DllExports::GdipDeleteGraphics(g);
}

// The mode stays on the graphics object until it is set again, so it affects all later drawing
// there.
void SetSmoothing(GpGraphics* g, int mode) {
  DllExports::GdipSetSmoothingMode(g, static_cast<SmoothingMode>(mode));
}

Owned<GpPen> CreatePen(uint32_t argb) {
  GpPen* pen = nullptr;
  if (DllExports::GdipCreatePen1(argb, 1.0f, UnitWorld, &pen) != Ok) return Owned<GpPen>();
  return Owned<GpPen>(pen);
}

void SetPenWidth(GpPen* pen, float width) { DllExports::GdipSetPenWidth(pen, width); }

void SetPenColor(GpPen* pen, uint32_t argb) { DllExports::GdipSetPenColor(pen, argb); }

// A result of 0 is ambiguous: it means no pen, a failed query or a fully transparent black pen.
uint32_t PenColorOf(GpPen* pen) {
  ARGB argb = 0;
  if (!pen || DllExports::GdipGetPenColor(pen, &argb) != Ok) return 0;
  return argb;
}

float PenWidthOf(GpPen* pen) {
  REAL width = 0;
  if (!pen || DllExports::GdipGetPenWidth(pen, &width) != Ok) return 0.0f;
  return width;
}

void DeletePen(GpPen* pen) {
  if (pen) DllExports::GdipDeletePen(pen);
}

Owned<GpSolidFill> CreateSolidBrush(uint32_t argb) {
  GpSolidFill* brush = nullptr;
  if (DllExports::GdipCreateSolidFill(argb, &brush) != Ok) return Owned<GpSolidFill>();
  return Owned<GpSolidFill>(brush);
}

void DeleteBrush(GpSolidFill* brush) {
  if (brush) DllExports::GdipDeleteBrush(brush);
}

void DrawLine(GpGraphics* g, GpPen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DllExports::GdipDrawLineI(g, pen, x1, y1, x2, y2);
  Report(DrawCall::Line, g, pen, nullptr, x1, y1, x2, y2);
}

// POINT and the GDI+ integer point are both two int32.
static_assert(sizeof(POINT) == sizeof(Gdiplus::Point));

void DrawLines(GpGraphics* g, GpPen* pen, const POINT* points, int32_t count) {
  DllExports::GdipDrawLinesI(g, pen, reinterpret_cast<const GpPoint*>(points), count);
  Report(DrawCall::Lines, g, pen, nullptr, 0, 0, 0, 0, points, count);
}

void DrawRectangle(GpGraphics* g, GpPen* pen, int32_t x, int32_t y, int32_t w, int32_t h) {
  DllExports::GdipDrawRectangleI(g, pen, x, y, w, h);
  Report(DrawCall::Rectangle, g, pen, nullptr, x, y, w, h);
}

// Fills exactly w by h pixels, whereas DrawRectangle with a 1-pixel pen reaches one further: x 10
// and w 5 fill columns 10 to 14 but outline 10 to 15.
void FillRectangle(GpGraphics* g, GpSolidFill* brush, int32_t x, int32_t y, int32_t w, int32_t h) {
  DllExports::GdipFillRectangleI(g, brush, x, y, w, h);
  Report(DrawCall::FillRectangle, g, nullptr, brush, x, y, w, h);
}

void DrawEllipse(GpGraphics* g, GpPen* pen, int32_t x, int32_t y, int32_t w, int32_t h) {
  DllExports::GdipDrawEllipseI(g, pen, x, y, w, h);
  Report(DrawCall::Ellipse, g, pen, nullptr, x, y, w, h);
}

// Reported under the same kind as the integer version, so a recorder cannot tell the two apart.
void DrawEllipseF(GpGraphics* g, GpPen* pen, float x, float y, float w, float h) {
  DllExports::GdipDrawEllipse(g, pen, x, y, w, h);
  Report(DrawCall::Ellipse, g, pen, nullptr, x, y, w, h);
}

// The array parameter is really a pointer, so the compiler does not check that four points are
// there. Alternate mode leaves doubly covered areas of a self-crossing outline empty.
void FillPolygon4(GpGraphics* g, GpSolidFill* brush, const POINT points[4]) {
  DllExports::GdipFillPolygonI(g, brush, reinterpret_cast<const GpPoint*>(points), 4,
                               FillModeAlternate);
  Report(DrawCall::FillPolygon, g, nullptr, brush, 0, 0, 0, 0, points, 4);
}

// Neighbouring segments share an end point: with 7 points, the first uses indexes 0 to 3 and the
// second 3 to 6.
void DrawBeziers(GpGraphics* g, GpPen* pen, const POINT* points, int32_t count) {
  DllExports::GdipDrawBeziersI(g, pen, reinterpret_cast<const GpPoint*>(points), count);
  Report(DrawCall::Beziers, g, pen, nullptr, 0, 0, 0, 0, points, count);
}

void DrawLineF(GpGraphics* g, GpPen* pen, float x1, float y1, float x2, float y2) {
  DllExports::GdipDrawLine(g, pen, x1, y1, x2, y2);
  Report(DrawCall::Line, g, pen, nullptr, x1, y1, x2, y2);
}

void DrawLinesF(GpGraphics* g, GpPen* pen, const PointF* points, int32_t count) {
  DllExports::GdipDrawLines(g, pen, reinterpret_cast<const GpPointF*>(points), count);
  // The null fills the integer list's place, so count describes the float points.
  Report(DrawCall::Lines, g, pen, nullptr, 0, 0, 0, 0, nullptr, count, points);
}

void FillPolygonF(GpGraphics* g, GpSolidFill* brush, const PointF* points, int32_t count) {
  DllExports::GdipFillPolygon(g, brush, reinterpret_cast<const GpPointF*>(points), count,
                              FillModeAlternate);
  Report(DrawCall::FillPolygon, g, nullptr, brush, 0, 0, 0, 0, nullptr, count, points);
}

void DrawBeziersF(GpGraphics* g, GpPen* pen, const PointF* points, int32_t count) {
  DllExports::GdipDrawBeziers(g, pen, reinterpret_cast<const GpPointF*>(points), count);
  Report(DrawCall::Beziers, g, pen, nullptr, 0, 0, 0, 0, nullptr, count, points);
}

// GDI+ keeps the file open until the image is disposed, so the holder's lifetime also decides when
// the file can be replaced.
Owned<GpImage> LoadImageFromFile(const wchar_t* path) {
  GpImage* image = nullptr;
  if (DllExports::GdipLoadImageFromFile(path, &image) != Ok) return Owned<GpImage>();
  return Owned<GpImage>(image);
}

// Scales the whole image to w by h, without preserving its proportions.
void DrawImageRect(GpGraphics* g, GpImage* image, int32_t x, int32_t y, int32_t w, int32_t h) {
  DllExports::GdipDrawImageRectI(g, image, x, y, w, h);
  Report(DrawCall::Image, g, nullptr, nullptr, x, y, w, h);
}

void DisposeImage(GpImage* image) {
  if (image) DllExports::GdipDisposeImage(image);
}

namespace {
const EncoderQuery* g_encoderQuery = nullptr;
}  // namespace

// Only the pointer is kept, so the query structure must stay alive until another call replaces it
// or passes null.
void SetEncoderQueryForTesting(const EncoderQuery* query) { g_encoderQuery = query; }

// The size is in bytes for the whole buffer and exceeds count times the record size, because the
// strings follow the records.
Gdiplus::Status GetImageEncodersSize(UINT* count, UINT* size) {
  if (g_encoderQuery) return g_encoderQuery->getSize(count, size);
  return DllExports::GdipGetImageEncodersSize(count, size);
}

// Count and size must be those from GetImageEncodersSize, and encoders must hold size bytes. The
// records' string pointers lead into that buffer, so it must outlive their use.
Gdiplus::Status GetImageEncoders(UINT count, UINT size, Gdiplus::ImageCodecInfo* encoders) {
  if (g_encoderQuery) return g_encoderQuery->getEncoders(count, size, encoders);
  return DllExports::GdipGetImageEncoders(count, size, encoders);
}

Gdiplus::Status SaveImageToFile(GpImage* image, const wchar_t* path, const CLSID* encoder,
                                int32_t quality) {
  LONG value = quality;
  // The structure has room for one parameter built in, so a second would need a larger allocation.
  EncoderParameters params = {};
  params.Count = 1;
  params.Parameter[0].Guid = EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  // GDI+ receives the address of the local, not its value, which suffices because the save
  // finishes before this function returns. The declared long type requires a 32-bit variable here.
  params.Parameter[0].Value = &value;
  return DllExports::GdipSaveImageToFile(image, path, encoder, &params);
}

}  // namespace gdip_ops
