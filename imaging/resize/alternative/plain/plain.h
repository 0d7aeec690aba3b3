// The baseline build's second, plainly coded kernel set: four tables with
// the slot layout and argument lists of the shared kernel tables, whose
// entries run the orchestration of the shared entry of the same slot over
// scalar row and column passes, one sample at a time. Nothing reads these
// tables; a caller takes an entry from them directly.
//
// Integer stores of the float column passes: the sum in double plus
// 0.5000001, truncated; signed samples symmetrically about zero. They
// saturate by value: NaN gives 0 and a sum beyond the sample range the end
// on its side.
#pragma once
#include <cstdint>
#include <type_traits>

#include "frame/build.h"
#include "resize/front/resize_tables.h"

// Members, as M(routine, set, layout, sample types...): set and layout pick
// the slot with the shared slot functions.
#define TZ_RESIZE_LINEAR_PLAIN_MEMBERS(M)                                   \
  M(ResizeLinearAltPlainInterior_U8_3or4ch, Alternative, Three, SampleU8)   \
  M(ResizeLinearAltPlainInterior_U16_3or4ch, Alternative, Three, SampleU16) \
  M(ResizeLinearAltPlainInterior_F32_3or4ch, Alternative, Three, SampleF32) \
  M(ResizeLinearAltPlainInterior_S16_3or4ch, Alternative, Three, SampleS16) \
  M(ResizeLinearAltPlainInterior_U8_1ch, Alternative, One, SampleU8)        \
  M(ResizeLinearAltPlainInterior_U16_1ch, Alternative, One, SampleU16)      \
  M(ResizeLinearAltPlainInterior_F32_1ch, Alternative, One, SampleF32)      \
  M(ResizeLinearAltPlainInterior_S16_1ch, Alternative, One, SampleS16)      \
  M(ResizeLinearPlainInterior_U8_3or4ch, Main, Three, SampleU8)             \
  M(ResizeLinearPlainInterior_U16_3or4ch, Main, Three, SampleU16)           \
  M(ResizeLinearPlainInterior_F32_3or4ch, Main, Three, SampleF32)           \
  M(ResizeLinearPlainInterior_S16_3or4ch, Main, Three, SampleS16)           \
  M(ResizeLinearPlainInterior_U8_1ch, Main, One, SampleU8)                  \
  M(ResizeLinearPlainInterior_U16_1ch, Main, One, SampleU16)                \
  M(ResizeLinearPlainInterior_F32_1ch, Main, One, SampleF32)                \
  M(ResizeLinearPlainInterior_S16_1ch, Main, One, SampleS16)                \
  M(ResizeLinearPlainInterior_F64_1ch, Main, One, SampleF64)                \
  M(ResizeLinearPlainInterior_F64_3or4ch, Main, Three, SampleF64)

// The cubic list has one set, Main, in two layouts and five sample types, which makes ten entries.
// A Three row names a single entry for both three and four channels, so the channel count has to
// reach it at run time. A name added here is declared at the end of the header through
// TZ_PLAIN_CUBIC_DECL; it then needs a definition of exactly that type, and its sample type must
// also stand in TZ_PLAIN_TAP_TYPES or no row and column passes are declared for it.
#define TZ_RESIZE_CUBIC_PLAIN_MEMBERS(M)                         \
  M(ResizeCubicPlainInterior_U8_3or4ch, Main, Three, SampleU8)   \
  M(ResizeCubicPlainInterior_U16_3or4ch, Main, Three, SampleU16) \
  M(ResizeCubicPlainInterior_F32_3or4ch, Main, Three, SampleF32) \
  M(ResizeCubicPlainInterior_S16_3or4ch, Main, Three, SampleS16) \
  M(ResizeCubicPlainInterior_U8_1ch, Main, One, SampleU8)        \
  M(ResizeCubicPlainInterior_U16_1ch, Main, One, SampleU16)      \
  M(ResizeCubicPlainInterior_F32_1ch, Main, One, SampleF32)      \
  M(ResizeCubicPlainInterior_S16_1ch, Main, One, SampleS16)      \
  M(ResizeCubicPlainInterior_F64_1ch, Main, One, SampleF64)      \
  M(ResizeCubicPlainInterior_F64_3or4ch, Main, Three, SampleF64)

// Three sets share this list and do not cover the same types. Main has five sample types in both
// layouts, 10 entries; Lagrange and Replicate have U8, U16 and F32, 6 entries each, 22 in all. The
// difference follows the pass declarations below, which are expanded for those three types alone
// in the Lagrange and edge-folding families, with float weights and float ring rows. A signed
// 16-bit Lagrange entry, for example, would need its passes declared and defined before a row here
// could work.
#define TZ_RESIZE_LANCZOS_PLAIN_MEMBERS(M)                               \
  M(ResizeLanczosPlainInterior_U8_3or4ch, Main, Three, SampleU8)         \
  M(ResizeLanczosPlainInterior_U16_3or4ch, Main, Three, SampleU16)       \
  M(ResizeLanczosPlainInterior_F32_3or4ch, Main, Three, SampleF32)       \
  M(ResizeLanczosPlainInterior_S16_3or4ch, Main, Three, SampleS16)       \
  M(ResizeLanczosPlainInterior_U8_1ch, Main, One, SampleU8)              \
  M(ResizeLanczosPlainInterior_U16_1ch, Main, One, SampleU16)            \
  M(ResizeLanczosPlainInterior_F32_1ch, Main, One, SampleF32)            \
  M(ResizeLanczosPlainInterior_S16_1ch, Main, One, SampleS16)            \
  M(ResizeLanczosPlainInterior_F64_1ch, Main, One, SampleF64)            \
  M(ResizeLanczosPlainInterior_F64_3or4ch, Main, Three, SampleF64)       \
  M(ResizeLagrangePlainInterior_U8_3or4ch, Lagrange, Three, SampleU8)    \
  M(ResizeLagrangePlainInterior_U16_3or4ch, Lagrange, Three, SampleU16)  \
  M(ResizeLagrangePlainInterior_F32_3or4ch, Lagrange, Three, SampleF32)  \
  M(ResizeLagrangePlainInterior_U8_1ch, Lagrange, One, SampleU8)         \
  M(ResizeLagrangePlainInterior_U16_1ch, Lagrange, One, SampleU16)       \
  M(ResizeLagrangePlainInterior_F32_1ch, Lagrange, One, SampleF32)       \
  M(ResizeLanczosReplicatePlain_U8_3or4ch, Replicate, Three, SampleU8)   \
  M(ResizeLanczosReplicatePlain_U16_3or4ch, Replicate, Three, SampleU16) \
  M(ResizeLanczosReplicatePlain_F32_3or4ch, Replicate, Three, SampleF32) \
  M(ResizeLanczosReplicatePlain_U8_1ch, Replicate, One, SampleU8)        \
  M(ResizeLanczosReplicatePlain_U16_1ch, Replicate, One, SampleU16)      \
  M(ResizeLanczosReplicatePlain_F32_1ch, Replicate, One, SampleF32)

// Stripping the pointer from the slot's type leaves a function type, and a name declared with it
// is an ordinary function that fits the slot by construction. The longhand definitions must repeat
// that parameter list exactly: a differing one would compile as a new overload and leave the
// declared entry undefined at link time. The list hands over four arguments per row, so the
// trailing ellipsis swallows set, layout and sample type, which do not affect the type here.
#define TZ_PLAIN_LINEAR_DECL(routine, ...) std::remove_pointer_t<ResizeLinearInteriorFn> routine;
// One function type serves all ten cubic entries, so the parameter types cannot vary with the
// sample type, although the weights and ring rows are double for F64 and float for the other four.
// The compiler therefore cannot catch a buffer of the wrong element type; the caller has to match
// it to the type in the entry's name. The single-channel entries likewise take the same argument
// list as the 3or4ch ones.
#define TZ_PLAIN_CUBIC_DECL(routine, ...) std::remove_pointer_t<ResizeCubicInteriorFn> routine;
// Here set and layout are named parameters, because the six-tap table has no single signature. The
// Lagrange entries show why: the 1ch form ends after its four ring rows, 14 arguments, while the
// 3or4ch form adds pixelStride and channels, 16 arguments. The macro from the shared tables picks
// the type for the pair, and what is left for the ellipsis is the sample type.
#define TZ_PLAIN_LANCZOS_DECL(routine, set, layout, ...) TZ_LANCZOS_SLOT_FN(set, layout) routine;

// Row passes of N-tap filters: (src, width, colOfs, xW, out), the
// three-sample ones with pixelStride after width.
#define TZ_PLAIN_ROW_PASSES(prefix, Tn, T, R, W)                                            \
  void prefix##_##Tn##_1ch(const T* src, int32_t width, const int32_t* colOfs, const W* xW, \
                           R* out);                                                         \
  void prefix##_##Tn##_3ch(const T* src, int32_t width, int32_t pixelStride,                \
                           const int32_t* colOfs, const W* xW, R* out);                     \
  void prefix##_##Tn##_4ch(const T* src, int32_t width, const int32_t* colOfs, const W* xW, R* out);

// The sample types of the cubic and six-tap plain passes, M(name suffix,
// sample, weight and ring type); the 64-bit float entries take the shared
// three-of-four column passes.
#define TZ_PLAIN_TAP_TYPES(M) \
  M(U8, uint8_t, float)       \
  M(U16, uint16_t, float)     \
  M(F32, float, float)        \
  M(S16, int16_t, float)      \
  M(F64, double, double)
// This list has to stay equal to the one above without its F64 row, since it decides which types
// get a three-of-four column pass of their own. A type added above but not here would have a
// contiguous column pass and no declared pass for three channels stored in four-sample pixels. The
// third column is float even for the integer types: a float holds any 16-bit integer exactly, so
// converting a sample loses nothing before it is weighted.
#define TZ_PLAIN_TAP_TYPES_3OF4(M) \
  M(U8, uint8_t, float)            \
  M(U16, uint16_t, float)          \
  M(F32, float, float)             \
  M(S16, int16_t, float)

// Cubic passes: rows (src, width, [pixelStride,] colOfs, xW, out), columns
// (dst, count or width, the row's four weights, ring rows 0-3).
#define TZ_PLAIN_CUBIC_PASS_DECLS(Tn, T, R)                                                   \
  void ResizeCubicPlainRowPass_##Tn##_1ch(const T* src, int32_t width, const int32_t* colOfs, \
                                          const R* xW, R* out);                               \
  void ResizeCubicPlainRowPass_##Tn##_3ch(const T* src, int32_t width, int32_t pixelStride,   \
                                          const int32_t* colOfs, const R* xW, R* out);        \
  void ResizeCubicPlainRowPass_##Tn##_4ch(const T* src, int32_t width, const int32_t* colOfs, \
                                          const R* xW, R* out);                               \
  void ResizeCubicPlainColumnPass_##Tn(T* dst, int32_t count, const R* w, const R* r0,        \
                                       const R* r1, const R* r2, const R* r3);
// Kept apart from the other cubic declarations so that it can be expanded over the shorter type
// list. The second argument is a width in pixels here but a sample count in the contiguous pass,
// and both are int32_t, so passing one for the other compiles without complaint. The weights and
// the four ring rows also share the type const R*, which makes their order the caller's
// responsibility: weights first, then rows 0 to 3 in filter order.
#define TZ_PLAIN_CUBIC_3OF4_DECL(Tn, T, R)                                                      \
  void ResizeCubicPlainColumnPass_##Tn##_3of4ch(T* dst, int32_t width, const R* w, const R* r0, \
                                                const R* r1, const R* r2, const R* r3);
// Six-tap passes: rows (src, [pixelStride,] colOfs, xW, out, width),
// columns (dst, count or width, the row's six weights, ring rows 0-5).
#define TZ_PLAIN_SIX_PASS_DECLS(Tn, T, R)                                                     \
  void ResizeLanczosPlainRowPass_##Tn##_1ch(const T* src, const int32_t* colOfs, const R* xW, \
                                            R* out, int32_t width);                           \
  void ResizeLanczosPlainRowPass_##Tn##_3ch(const T* src, int32_t pixelStride,                \
                                            const int32_t* colOfs, const R* xW, R* out,       \
                                            int32_t width);                                   \
  void ResizeLanczosPlainRowPass_##Tn##_4ch(const T* src, const int32_t* colOfs, const R* xW, \
                                            R* out, int32_t width);                           \
  void ResizeLanczosPlainColumnPass_##Tn(T* dst, int32_t count, const R* w, const R* r0,      \
                                         const R* r1, const R* r2, const R* r3, const R* r4,  \
                                         const R* r5);
// Seven pointers of the same type follow the width: the weights, then ring rows 0 to 5. Swapping
// two of them is not a compile error but pairs rows with the wrong weights. Like its cubic
// counterpart it takes pixels, not samples, and has no F64 form. Note that the six-tap row passes
// above put width last while the cubic ones put it straight after the source, so a call cannot be
// copied from one family to the other.
#define TZ_PLAIN_SIX_3OF4_DECL(Tn, T, R)                                                          \
  void ResizeLanczosPlainColumnPass_##Tn##_3of4ch(T* dst, int32_t width, const R* w, const R* r0, \
                                                  const R* r1, const R* r2, const R* r3,          \
                                                  const R* r4, const R* r5);
// Lagrange passes: rows (src, width, [pixelStride,] colOfs, xFrac, out),
// columns (dst, count or width, the row's fraction by value, ring rows 0-3).
#define TZ_PLAIN_LAGRANGE_PASS_DECLS(Tn, T)                                                      \
  void ResizeLagrangePlainRowPass_##Tn##_1ch(const T* src, int32_t width, const int32_t* colOfs, \
                                             const float* xFrac, float* out);                    \
  void ResizeLagrangePlainRowPass_##Tn##_3ch(const T* src, int32_t width, int32_t pixelStride,   \
                                             const int32_t* colOfs, const float* xFrac,          \
                                             float* out);                                        \
  void ResizeLagrangePlainRowPass_##Tn##_4ch(const T* src, int32_t width, const int32_t* colOfs, \
                                             const float* xFrac, float* out);                    \
  void ResizeLagrangePlainColumnPass_##Tn(T* dst, int32_t count, float frac, const float* r0,    \
                                          const float* r1, const float* r2, const float* r3);    \
  void ResizeLagrangePlainColumnPass_##Tn##_3of4ch(T* dst, int32_t width, float frac,            \
                                                   const float* r0, const float* r1,             \
                                                   const float* r2, const float* r3);

// Edge-folding row passes of the plain edge-replicating entries: the
// arguments of the six-tap table's edge-replicating row passes.
#define TZ_PLAIN_REPLICATE_DECLS(Tn, T)                                                         \
  void ResizeLanczosReplicatePlainRowPass_##Tn##_1ch(                                           \
      const T* src, const int32_t* colOfs, const float* xW, float* dstRow, int32_t width,       \
      int32_t leftAvail, int32_t rightBound);                                                   \
  void ResizeLanczosReplicatePlainRowPass_##Tn##_3ch(                                           \
      const T* src, int32_t pixelStride, const int32_t* colOfs, const float* xW, float* dstRow, \
      int32_t width, int32_t leftAvail, int32_t rightBound);                                    \
  void ResizeLanczosReplicatePlainRowPass_##Tn##_4ch(                                           \
      const T* src, const int32_t* colOfs, const float* xW, float* dstRow, int32_t width,       \
      int32_t leftAvail, int32_t rightBound);

// A plain table: the shared table of its mode, slot for slot, then null
// entries up to a multiple of four (32 bytes), so that each plain table
// ends on a four-slot boundary. The padding is never an entry.
template <class Table>
inline constexpr int32_t kPlainTableSlots = static_cast<int32_t>(sizeof(Table) /
                                                                 sizeof(void (*)()));
// Number of null entries that bring the table to a multiple of four. With 18 slots the remainder
// is 2 and (4 - 2) % 4 gives 2, so the table ends at 20. The outer remainder matters when the slot
// count already divides by four: 4 - 0 would otherwise add four needless entries. The count comes
// from the table's size divided by the size of a function pointer, so it holds only while a shared
// table contains nothing but function pointers.
template <class Table>
inline constexpr int32_t kPlainTablePadding = (4 - kPlainTableSlots<Table> % 4) % 4;

// Deriving from the shared table, rather than copying its members, keeps the slots and their types
// in step with it when an entry is added there, and lets a plain table be passed where a reference
// to the shared table is expected. The padding comes after the inherited slots, so slot numbers
// are the same in both. Pointers that an aggregate initializer leaves out are set to null, which
// is how the padding can be filled without being listed.
template <class Table>
struct ResizePlainTable : Table {
  // Removing the extent from the type of the slot array gives its element type, so the padding has
  // the same pointer type, size and alignment as the slots before it and no gap opens between the
  // two. This requires the shared table to keep its entries in an array member called slot;
  // renaming that member or splitting it into separate fields breaks this line at compile time.
  std::remove_extent_t<decltype(Table::slot)> pad[kPlainTablePadding<Table>];
};

using ResizeNearestPlainKernels = ResizePlainTable<ResizeNearestKernels>;
using ResizeLinearPlainKernels = ResizePlainTable<ResizeLinearKernels>;
using ResizeCubicPlainKernels = ResizePlainTable<ResizeCubicKernels>;
using ResizeLanczosPlainKernels = ResizePlainTable<ResizeLanczosKernels>;
// Four slots make 32 bytes only where a function pointer takes 8, so this check also ties the
// plain tables to 64-bit targets. A table of 18 slots padded to 20 is 160 bytes, five times 32;
// with 4-byte pointers it would be 80 bytes and the build would stop here. It also stops the build
// if a change to a shared table upsets the slot count that the padding is worked out from.
static_assert(sizeof(ResizeNearestPlainKernels) % 32 == 0 &&
              sizeof(ResizeLinearPlainKernels) % 32 == 0 &&
              sizeof(ResizeCubicPlainKernels) % 32 == 0 &&
              sizeof(ResizeLanczosPlainKernels) % 32 == 0);

// All declarations are passed as macro arguments, and a preprocessor directive may not stand
// inside those, so the helper macros are defined before this call and undefined after it. The
// member and tap-type lists stay defined for files that include the header. The tables are marked
// extern because a const object at namespace scope would otherwise be local to each source file.
// Some linear passes have no plain declaration, such as the three- and four-channel F32 rows;
// plain_linear.cpp names the shared passes for those.
TZ_IN_NAMESPACES(
    (tz_base),
    TZ_PLAIN_REPLICATE_DECLS(U8, uint8_t) TZ_PLAIN_REPLICATE_DECLS(U16, uint16_t)
        TZ_PLAIN_REPLICATE_DECLS(F32, float) TZ_PLAIN_TAP_TYPES(TZ_PLAIN_CUBIC_PASS_DECLS)
            TZ_PLAIN_TAP_TYPES_3OF4(TZ_PLAIN_CUBIC_3OF4_DECL)
                TZ_PLAIN_TAP_TYPES(TZ_PLAIN_SIX_PASS_DECLS)
                    TZ_PLAIN_TAP_TYPES_3OF4(TZ_PLAIN_SIX_3OF4_DECL)
                        TZ_PLAIN_LAGRANGE_PASS_DECLS(U8, uint8_t)
                            TZ_PLAIN_LAGRANGE_PASS_DECLS(U16, uint16_t)
                                TZ_PLAIN_LAGRANGE_PASS_DECLS(F32, float)

                                    extern const ResizeNearestPlainKernels ResizeNearestPlainTable;
    extern const ResizeLinearPlainKernels ResizeLinearPlainTable;
    extern const ResizeCubicPlainKernels ResizeCubicPlainTable;
    extern const ResizeLanczosPlainKernels ResizeLanczosPlainTable;

    TZ_RESIZE_LINEAR_PLAIN_MEMBERS(TZ_PLAIN_LINEAR_DECL)
        TZ_RESIZE_CUBIC_PLAIN_MEMBERS(TZ_PLAIN_CUBIC_DECL)
            TZ_RESIZE_LANCZOS_PLAIN_MEMBERS(TZ_PLAIN_LANCZOS_DECL)

    // Linear: 8-bit Q14 (ring values 64 x the sample), the second set's 16-bit
    // Q14 and f32 (1 - fy) forms, and fraction rows for 16-bit and float rows.
    TZ_PLAIN_ROW_PASSES(ResizeLinearPlainRowPass, U8, uint8_t, uint16_t, uint16_t)
        TZ_PLAIN_ROW_PASSES(ResizeLinearPlainRowPass, U16, uint16_t, float, float)
            TZ_PLAIN_ROW_PASSES(ResizeLinearPlainRowPass, S16, int16_t, float, float)
                TZ_PLAIN_ROW_PASSES(ResizeLinearPlainRowPass, F64, double, double, double)
                    TZ_PLAIN_ROW_PASSES(
                        ResizeLinearAltPlainRowPass, S16, int16_t, int16_t,
                        int16_t) void ResizeLinearPlainRowPass_F32_1ch(const float* src,
                                                                       int32_t width,
                                                                       const int32_t* colOfs,
                                                                       const float* xW, float* out);
    void ResizeLinearAltPlainRowPass_U16_1ch(const uint16_t* src, int32_t width,
                                             const int32_t* colOfs, const uint16_t* xW,
                                             uint16_t* out);
    void ResizeLinearAltPlainRowPass_U16_4ch(const uint16_t* src, int32_t width,
                                             const int32_t* colOfs, const uint16_t* xW,
                                             uint16_t* out);

    void ResizeLinearPlainColumnPass_U8(uint8_t* dst, int32_t count, uint32_t w, const uint16_t* r0,
                                        const uint16_t* r1);
    void ResizeLinearPlainColumnPass_U8_3of4ch(uint8_t* dst, int32_t width, uint32_t w,
                                               const uint16_t* r0, const uint16_t* r1);
    void ResizeLinearAltPlainColumnPass_U16(uint16_t* dst, int32_t count, uint32_t w,
                                            const uint16_t* r0, const uint16_t* r1);
    void ResizeLinearAltPlainColumnPass_U16_3of4ch(uint16_t* dst, int32_t width, uint32_t w,
                                                   const uint16_t* r0, const uint16_t* r1);
    void ResizeLinearAltPlainColumnPass_S16(int16_t* dst, int32_t count, int32_t w,
                                            const int16_t* r0, const int16_t* r1);
    void ResizeLinearAltPlainColumnPass_S16_3of4ch(int16_t* dst, int32_t width, int32_t w,
                                                   const int16_t* r0, const int16_t* r1);
    void ResizeLinearAltPlainColumnPass_F32(float* dst, int32_t count, float w, const float* r0,
                                            const float* r1);
    void ResizeLinearAltPlainColumnPass_F32_3of4ch(float* dst, int32_t width, float w,
                                                   const float* r0, const float* r1);
    void ResizeLinearPlainColumnPass_U16(uint16_t* dst, int32_t count, float w, const float* r0,
                                         const float* r1);
    void ResizeLinearPlainColumnPass_U16_3of4ch(uint16_t* dst, int32_t width, float w,
                                                const float* r0, const float* r1);
    void ResizeLinearPlainColumnPass_S16(int16_t* dst, int32_t count, float w, const float* r0,
                                         const float* r1);
    void ResizeLinearPlainColumnPass_S16_3of4ch(int16_t* dst, int32_t width, float w,
                                                const float* r0, const float* r1);
    void ResizeLinearPlainColumnPass_F32(float* dst, int32_t count, float w, const float* r0,
                                         const float* r1);
    void ResizeLinearPlainColumnPass_F64(double* dst, int32_t count, double w, const double* r0,
                                         const double* r1);)

#undef TZ_PLAIN_LINEAR_DECL
#undef TZ_PLAIN_CUBIC_DECL
#undef TZ_PLAIN_LANCZOS_DECL
#undef TZ_PLAIN_ROW_PASSES
#undef TZ_PLAIN_CUBIC_PASS_DECLS
#undef TZ_PLAIN_CUBIC_3OF4_DECL
#undef TZ_PLAIN_SIX_PASS_DECLS
#undef TZ_PLAIN_SIX_3OF4_DECL
#undef TZ_PLAIN_LAGRANGE_PASS_DECLS
#undef TZ_PLAIN_REPLICATE_DECLS
