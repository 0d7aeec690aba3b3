// Byte count of the work buffer that a resize call needs.
#pragma once
#include "frame/build.h"
#include "frame/primitives.h"

TZ_IN_EACH_BUILD(PrimStatus CalcResizeWorkSize(ImageRect srcRect, ImageRect dstRect,
                                               int32_t nChannel, uint32_t interpolation,
                                               int32_t* pSize);)
