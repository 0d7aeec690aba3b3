// The second linear interior set (linear table slots 0-7) and its passes.
//
// The kernels keep the argument list and the two-row ring of the main
// linear set; what differs is in the passes. The 8-bit and 16-bit members
// interpolate in Q14 fixed point in both directions: xW holds one pair
// (16384 - w, w) per destination column, yW one weight w of the lower row
// per destination row, and the ring rows are 16-bit (sample x 64 for 8-bit
// images, the sample itself for 16-bit ones). The float members blend the
// two ring rows as upper x (1 - fy) + lower x fy. The kernels themselves
// are declared with the linear table's members (nearest_linear/
// linear_interior.h); the passes are declared here so tests reach each.
//
// No pass checks anything. Counts are in samples or pixels as named; a
// count of 0 writes nothing.
#pragma once
#include <cstdint>

#include "frame/build.h"

TZ_IN_EACH_BUILD(

    // 8-bit: ring values (a x w0 + b x w1 + 128) >> 8, destination bytes
    // (u x (16384 - wy) + l x wy + 2^19) >> 20, both saturated.
    void ResizeLinearAltRowPass_U8_1ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                       const int16_t* xW, int16_t* ringRow);
    void ResizeLinearAltRowPass_U8_3ch(const uint8_t* srcRow, uint32_t width, int32_t pixelStride,
                                       const int32_t* colOfs, const int16_t* xW, int16_t* ringRow);
    void ResizeLinearAltRowPass_U8_4ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                       const int16_t* xW, int16_t* ringRow);
    void ResizeLinearAltColumnPass_U8(uint8_t* dstRow, uint32_t sampleCount, int32_t wy,
                                      const int16_t* upperRow, const int16_t* lowerRow);
    void ResizeLinearAltColumnPass_U8_3of4ch(uint8_t* dstRow, uint32_t width, int32_t wy,
                                             const int16_t* upperRow, const int16_t* lowerRow);

    // 16-bit unsigned: (a x u + b x v + 8192) >> 14, low 16 bits.
    void ResizeLinearAltRowPass_U16_1ch(const uint16_t* srcRow, uint32_t width,
                                        const int32_t* colOfs, const uint16_t* xW,
                                        uint16_t* ringRow);
    void ResizeLinearAltRowPass_U16_3ch(const uint16_t* srcRow, int32_t width, int32_t pixelStride,
                                        const int32_t* colOfs, const uint16_t* xW,
                                        uint16_t* ringRow);
    void ResizeLinearAltRowPass_U16_4ch(const uint16_t* srcRow, uint32_t width,
                                        const int32_t* colOfs, const uint16_t* xW,
                                        uint16_t* ringRow);
    void ResizeLinearAltColumnPass_U16(uint16_t* dstRow, uint32_t sampleCount, uint32_t wy,
                                       const uint16_t* upperRow, const uint16_t* lowerRow);
    void ResizeLinearAltColumnPass_U16_3of4ch(uint16_t* dstRow, uint32_t width, uint32_t wy,
                                              const uint16_t* upperRow, const uint16_t* lowerRow);

    // The same blend as ResizeLinearAltColumnPass_U16, a function of its own
    // that nothing calls: row0 weighs 16384 - wy, row1 wy.
    void ResizeLinearAltColumnPassCopy_U16(uint16_t* dst, uint32_t count, uint32_t wy,
                                           const uint16_t* row0, const uint16_t* row1);

    // 16-bit signed: the same rule on signed samples and weights, the shift
    // arithmetic.
    void ResizeLinearAltRowPass_S16_1ch(const int16_t* srcRow, uint32_t width,
                                        const int32_t* colOfs, const int16_t* xW, int16_t* ringRow);
    void ResizeLinearAltRowPass_S16_3ch(const int16_t* srcRow, uint32_t width, int32_t pixelStride,
                                        const int32_t* colOfs, const int16_t* xW, int16_t* ringRow);
    void ResizeLinearAltRowPass_S16_4ch(const int16_t* srcRow, uint32_t width,
                                        const int32_t* colOfs, const int16_t* xW, int16_t* ringRow);
    void ResizeLinearAltColumnPass_S16(int16_t* dstRow, uint32_t sampleCount, int32_t wy,
                                       const int16_t* upperRow, const int16_t* lowerRow);
    void ResizeLinearAltColumnPass_S16_3of4ch(int16_t* dstRow, uint32_t width, int32_t wy,
                                              const int16_t* upperRow, const int16_t* lowerRow);

    // f32: rows a + (b - a) x fx; columns upper x (1 - fy) + lower x fy. The
    // contiguous column pass takes the address of the row's weight, the
    // three-of-four pass its value. Rows of three- and four-sample pixels are
    // filtered by the main set's f32 row passes.
    void ResizeLinearAltRowPass_F32_1ch(const float* srcRow, uint32_t width, const int32_t* colOfs,
                                        const float* xW, float* ringRow);
    void ResizeLinearAltColumnPass_F32(float* dstRow, uint32_t sampleCount, const float* fyPtr,
                                       const float* upperRow, const float* lowerRow);
    void ResizeLinearAltColumnPass_F32_3of4ch(float* dstRow, int32_t width, float fy,
                                              const float* upperRow, const float* lowerRow);)
