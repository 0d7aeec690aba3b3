// Saving the overlay and host bitmaps through the GDI+ encoders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "overlay_fixture.h"

namespace {

using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;
using overlay_test::TempFilePath;

struct Encoder {
  std::wstring mime;
  CLSID clsid;
};

std::vector<Encoder> SystemEncoders() {
  UINT n = 0, size = 0;
  Gdiplus::DllExports::GdipGetImageEncodersSize(&n, &size);
  std::vector<BYTE> block(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  std::vector<Encoder> out;
  if (size == 0) return out;
  Gdiplus::DllExports::GdipGetImageEncoders(n, size, codecs);
  for (UINT i = 0; i < n; ++i) out.push_back({codecs[i].MimeType, codecs[i].Clsid});
  return out;
}

// The file read back, as 32-bit ARGB pixels.
struct Loaded {
  bool ok = false;
  UINT width = 0, height = 0;
  std::vector<uint32_t> argb;
};

Loaded LoadBack(const std::wstring& path) {
  Loaded r;
  Gdiplus::GpBitmap* bmp = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromFile(path.c_str(), &bmp) != Gdiplus::Ok) return r;
  Gdiplus::DllExports::GdipGetImageWidth(bmp, &r.width);
  Gdiplus::DllExports::GdipGetImageHeight(bmp, &r.height);
  for (UINT y = 0; y < r.height; ++y) {
    for (UINT x = 0; x < r.width; ++x) {
      Gdiplus::ARGB c = 0;
      Gdiplus::DllExports::GdipBitmapGetPixel(bmp, static_cast<INT>(x), static_cast<INT>(y), &c);
      r.argb.push_back(c);
    }
  }
  Gdiplus::DllExports::GdipDisposeImage(bmp);
  r.ok = true;
  return r;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An opaque, colourful test pattern (every encoder keeps opaque pixels).
uint32_t PatternPixel(int32_t x, int32_t y) {
  return 0xFF000000u | (static_cast<uint32_t>(x * 37 + y * 11) & 0xFF) << 16 |
         (static_cast<uint32_t>(x * 5 + y * 71) & 0xFF) << 8 |
         (static_cast<uint32_t>(x ^ y) * 29 & 0xFF);
}

constexpr int32_t kW = 13, kH = 7;

void FillOverlay(Helper& h) {
  ASSERT_EQ(h->InitBuffer(kW, kH, 0, 0), S_OK);
  BYTE* p = nullptr;
  int32_t n = 0;
  ASSERT_EQ(h->GetTargetBuffer(&p, &n), S_OK);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const uint32_t v = PatternPixel(x, y);
      memcpy(p + (y * kW + x) * 4, &v, 4);
    }
  }
}

bool Lossless(const std::wstring& mime) {
  return mime == L"image/png" || mime == L"image/bmp" || mime == L"image/tiff";
}

std::vector<BYTE> FileBytes(const std::wstring& path) {
  std::vector<BYTE> bytes;
  HANDLE f =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(f, nullptr));
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(f);
  bytes.resize(got);
  return bytes;
}

// The same pixels saved straight through GDI+ with the encoder's class and
// quality 90, as the reference file.
std::vector<BYTE> ReferenceFile(const CLSID& encoder) {
  std::vector<uint32_t> px(kW * kH);
  for (int32_t i = 0; i < kW * kH; ++i) px[i] = PatternPixel(i % kW, i / kW);
  Gdiplus::GpBitmap* bmp = nullptr;
  Gdiplus::DllExports::GdipCreateBitmapFromScan0(kW, kH, kW * 4, PixelFormat32bppARGB,
                                                 reinterpret_cast<BYTE*>(px.data()), &bmp);
  LONG quality = 90;
  Gdiplus::EncoderParameters params = {};
  params.Count = 1;
  params.Parameter[0].Guid = Gdiplus::EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  params.Parameter[0].Value = &quality;
  const std::wstring path = TempFilePath(L".ref");
  Gdiplus::DllExports::GdipSaveImageToFile(bmp, path.c_str(), &encoder, &params);
  Gdiplus::DllExports::GdipDisposeImage(bmp);
  std::vector<BYTE> bytes = FileBytes(path);
  DeleteFileW(path.c_str());
  return bytes;
}

// Each encoder, chosen by its exact MIME type, writes the file GDI+ itself
// writes for those pixels at quality 90; where the platform reads its own
// format back, the size (and for lossless formats every pixel) survives.
TEST(SaveGraph, EveryEncoderWritesItsFile) {
  const auto encoders = SystemEncoders();
  ASSERT_FALSE(encoders.empty());
  bool sawPng = false, sawBmp = false;
  for (const Encoder& e : encoders) {
    const std::string mime(e.mime.begin(), e.mime.end());
    sawPng |= e.mime == L"image/png";
    sawBmp |= e.mime == L"image/bmp";
    Helper h;
    FillOverlay(h);
    const std::wstring path = TempFilePath(L".img");
    ASSERT_EQ(h->SaveGraphToImage(path.c_str(), e.mime.c_str()), S_OK) << mime;
    const std::vector<BYTE> written = FileBytes(path);
    EXPECT_FALSE(written.empty()) << mime;
    EXPECT_EQ(written, ReferenceFile(e.clsid)) << mime;
    const Loaded back = LoadBack(path);
    DeleteFileW(path.c_str());
    const bool mustLoad = Lossless(e.mime) || e.mime == L"image/jpeg";
    if (!back.ok && !mustLoad) continue;  // the platform cannot read this format back
    ASSERT_TRUE(back.ok) << mime;
    EXPECT_EQ(back.width, static_cast<UINT>(kW)) << mime;
    EXPECT_EQ(back.height, static_cast<UINT>(kH)) << mime;
    if (Lossless(e.mime)) {
      for (int32_t i = 0; i < kW * kH; ++i) {
        ASSERT_EQ(back.argb[i], PatternPixel(i % kW, i / kW)) << mime << " pixel " << i;
      }
    }
  }
  EXPECT_TRUE(sawPng);
  EXPECT_TRUE(sawBmp);
}

// Translucent pixels survive a PNG round trip unchanged.
TEST(SaveGraph, PngKeepsAlpha) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(4, 2, 0, 0), S_OK);
  const uint32_t px[8] = {0x00000000, 0x80FF0000, 0x4000FF00, 0xC00000FF,
                          0xFFFFFFFF, 0x01020304, 0xFE808080, 0x7F7F7F7F};
  BYTE* p = nullptr;
  int32_t n = 0;
  ASSERT_EQ(h->GetTargetBuffer(&p, &n), S_OK);
  memcpy(p, px, sizeof(px));
  const std::wstring path = TempFilePath(L".png");
  ASSERT_EQ(h->SaveGraphToImage(path.c_str(), L"image/png"), S_OK);
  const Loaded back = LoadBack(path);
  ASSERT_TRUE(back.ok);
  for (int i = 0; i < 8; ++i) {
    const uint32_t a = px[i] >> 24;
    if (a == 0) continue;  // fully transparent colour is not kept
    EXPECT_EQ(back.argb[i], px[i]) << i;
  }
  DeleteFileW(path.c_str());
}

TEST(SaveBitmap, HostBitmapRoundTripsExactly) {
  const wchar_t* mimes[] = {L"image/png", L"image/bmp"};
  for (const wchar_t* mime : mimes) {
    Gdiplus::Bitmap host(kW, kH, PixelFormat32bppARGB);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) host.SetPixel(x, y, Gdiplus::Color(PatternPixel(x, y)));
    }
    Helper h;  // needs no buffers of its own
    const std::wstring path = TempFilePath(L".img");
    ASSERT_EQ(h->SaveBitmapToImage(&host, path.c_str(), mime), S_OK);
    EXPECT_EQ(host.GetLastStatus(), Gdiplus::Ok);
    const Loaded back = LoadBack(path);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.width, static_cast<UINT>(kW));
    ASSERT_EQ(back.height, static_cast<UINT>(kH));
    for (int32_t i = 0; i < kW * kH; ++i)
      ASSERT_EQ(back.argb[i], PatternPixel(i % kW, i / kW)) << i;
    DeleteFileW(path.c_str());
  }
}

// The MIME type must equal an encoder's exactly: no other case, no
// parameters, no aliases. Nothing is written then.
TEST(SaveGraph, MimeTypeMustMatchExactly) {
  const wchar_t* refused[] = {L"IMAGE/PNG",     L"image/PNG", L"Image/png", L"image/png ",
                              L"image/png;q=1", L"image/jpg", L"png",       L""};
  for (const wchar_t* mime : refused) {
    Helper h;
    FillOverlay(h);
    const std::wstring path = TempFilePath(L".img");
    EXPECT_EQ(h->SaveGraphToImage(path.c_str(), mime), E_FAIL);
    EXPECT_FALSE(FileExists(path));
    Gdiplus::Bitmap host(2, 2, PixelFormat32bppARGB);
    EXPECT_EQ(h->SaveBitmapToImage(&host, path.c_str(), mime), E_FAIL);
    EXPECT_FALSE(FileExists(path));
  }
}

// A save GDI+ refuses reports E_FAIL and leaves its status in the bitmap
// object, the host's or the overlay's.
TEST(SaveGraph, FailedSaveReportsFailureAndKeepsTheStatus) {
  const std::wstring path = L"C:\\no\\such\\folder\\tzoverlay.png";
  Helper h;
  FillOverlay(h);
  EXPECT_EQ(h->SaveGraphToImage(path.c_str(), L"image/png"), E_FAIL);
  EXPECT_NE(h.fields().pBitmap->GetLastStatus(), Gdiplus::Ok);
  Gdiplus::Bitmap host(3, 3, PixelFormat32bppARGB);
  EXPECT_EQ(h->SaveBitmapToImage(&host, path.c_str(), L"image/png"), E_FAIL);
  EXPECT_NE(host.GetLastStatus(), Gdiplus::Ok);
}

// The zero-width overlay's bitmap has no image to save.
TEST(SaveGraph, EmptyOverlayFailsToSave) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(0, 5, 0, 0), S_OK);
  const std::wstring path = TempFilePath(L".png");
  EXPECT_EQ(h->SaveGraphToImage(path.c_str(), L"image/png"), E_FAIL);
  EXPECT_FALSE(FileExists(path));
}

TEST(SaveGraph, ArgumentsAreCheckedInOrder) {
  const std::string op = "CGDIDrawHelper::SaveGraphToImage";
  struct Case {
    bool buffers;
    const wchar_t* path;
    const wchar_t* mime;
    const char* name;
  };
  const Case cases[] = {
      {false, nullptr, nullptr, "m_pBitmap"},   {false, L"x.png", L"image/png", "m_pBitmap"},
      {true, nullptr, nullptr, "pwszFilePath"}, {true, nullptr, L"image/png", "pwszFilePath"},
      {true, L"x.png", nullptr, "pwszFormat"},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    if (c.buffers) {
      ASSERT_EQ(h->InitBuffer(2, 2, 0, 0), S_OK);
    }
    DebugOutputCapture capture;
    EXPECT_EQ(h->SaveGraphToImage(c.path, c.mime), E_POINTER);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"[CGDIDrawHelper][Assert]FUNCTION : " + op +
                                                        " , Null Pointer : " + c.name + "\n"});
  }
  // After the buffers are released there is no bitmap to save.
  Helper h;
  ASSERT_EQ(h->InitBuffer(2, 2, 0, 0), S_OK);
  ASSERT_EQ(h->ReleaseBuffer(), S_OK);
  EXPECT_EQ(h->SaveGraphToImage(L"x.png", L"image/png"), E_POINTER);
}

TEST(SaveBitmap, ArgumentsAreCheckedInOrder) {
  const std::string op = "CGDIDrawHelper::SaveBitmapToImage";
  Gdiplus::Bitmap host(2, 2, PixelFormat32bppARGB);
  struct Case {
    Gdiplus::Bitmap* bitmap;
    const wchar_t* path;
    const wchar_t* mime;
    const char* name;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "pBitmap"},
      {nullptr, L"x.png", L"image/png", "pBitmap"},
      {&host, nullptr, nullptr, "pwszFilePath"},
      {&host, L"x.png", nullptr, "pwszFormat"},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    DebugOutputCapture capture;
    EXPECT_EQ(h->SaveBitmapToImage(c.bitmap, c.path, c.mime), E_POINTER);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"[CGDIDrawHelper][Assert]FUNCTION : " + op +
                                                        " , Null Pointer : " + c.name + "\n"});
  }
}

// Saving writes no entry or end line, and an unknown format no line at all.
TEST(SaveGraph, SavingLogsNothingOnItsWay) {
  ScopedLogSwitch on(true);
  Helper h;
  FillOverlay(h);
  DebugOutputCapture capture;
  const std::wstring path = TempFilePath(L".png");
  EXPECT_EQ(h->SaveGraphToImage(path.c_str(), L"image/png"), S_OK);
  EXPECT_EQ(h->SaveGraphToImage(path.c_str(), L"image/none"), E_FAIL);
  EXPECT_TRUE(capture.Lines().empty());
  DeleteFileW(path.c_str());
}

// ---------------------------------------------------------------------------
// The encoder query as GDI+ might answer it: failing statuses, and a count
// that promises more records than the reported size holds.

struct FakeEncoders {
  Gdiplus::Status sizeStatus = Gdiplus::Ok;
  Gdiplus::Status listStatus = Gdiplus::Ok;
  UINT count = 0;             // as reported
  UINT records = 0;           // records the reported size holds
  std::vector<Encoder> list;  // written into the block, as many as fit
};
FakeEncoders g_fake;

Gdiplus::Status FakeSize(UINT* count, UINT* size) {
  *count = g_fake.count;
  *size = g_fake.records * static_cast<UINT>(sizeof(Gdiplus::ImageCodecInfo));
  return g_fake.sizeStatus;
}

Gdiplus::Status FakeList(UINT, UINT size, Gdiplus::ImageCodecInfo* block) {
  const UINT fits = size / static_cast<UINT>(sizeof(Gdiplus::ImageCodecInfo));
  for (UINT i = 0; i < fits && i < g_fake.list.size(); ++i) {
    block[i] = {};
    block[i].Clsid = g_fake.list[i].clsid;
    block[i].MimeType = const_cast<WCHAR*>(g_fake.list[i].mime.c_str());
  }
  return g_fake.listStatus;
}

class ScopedFakeEncoders {
 public:
  explicit ScopedFakeEncoders(FakeEncoders f) {
    g_fake = std::move(f);
    gdip_ops::SetEncoderQueryForTesting(&kQuery);
  }
  ~ScopedFakeEncoders() { gdip_ops::SetEncoderQueryForTesting(nullptr); }

 private:
  static constexpr gdip_ops::EncoderQuery kQuery = {&FakeSize, &FakeList};
};

// A failing query yields no encoder, even when the records it left behind
// would match; a count beyond the reported size is cut to the records that
// size holds, and those records are still searched.
TEST(SaveGraph, EncoderQueryIsTrustedOnlyAsFarAsItsStatusAndSize) {
  CLSID png = {};
  bool found = false;
  for (const Encoder& e : SystemEncoders())
    if (e.mime == L"image/png") {
      png = e.clsid;
      found = true;
    }
  ASSERT_TRUE(found);
  const Encoder other = {L"image/x-other", png};
  const Encoder match = {L"image/png", png};
  struct Case {
    const char* name;
    FakeEncoders query;
    HRESULT result;
  };
  const Case cases[] = {
      {"sound", {Gdiplus::Ok, Gdiplus::Ok, 2, 2, {other, match}}, S_OK},
      {"size query fails", {Gdiplus::GenericError, Gdiplus::Ok, 2, 2, {other, match}}, E_FAIL},
      {"list query fails", {Gdiplus::Ok, Gdiplus::OutOfMemory, 2, 2, {other, match}}, E_FAIL},
      {"no records", {Gdiplus::Ok, Gdiplus::Ok, 3, 0, {match}}, E_FAIL},
      // The match lies within the size; the count promises far more.
      {"count beyond the size, match inside",
       {Gdiplus::Ok, Gdiplus::Ok, 50, 2, {other, match}},
       S_OK},
      // Reading every promised record would run far past the block.
      {"count beyond the size, no match",
       {Gdiplus::Ok, Gdiplus::Ok, 0xFFFFFFFFu, 1, {other}},
       E_FAIL},
  };
  for (const Case& c : cases) {
    Helper h;
    FillOverlay(h);
    const std::wstring path = TempFilePath(L".png");
    {
      ScopedFakeEncoders fake(c.query);
      EXPECT_EQ(h->SaveGraphToImage(path.c_str(), L"image/png"), c.result) << c.name;
    }
    EXPECT_EQ(FileExists(path), c.result == S_OK) << c.name;
    DeleteFileW(path.c_str());
  }
}

}  // namespace
