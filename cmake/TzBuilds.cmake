# The five builds of the image-primitive library. Every kernel source is
# compiled once per build, with that build's instruction-set flags and
# TZ_BUILD set to its number; the source wraps its code in TZ_BUILD_NS, so
# no two builds ever share a symbol.
set(TZ_BUILD_NAMES base ssse3 sse41 avx avx2)
set(TZ_BUILD_FLAGS_base  -msse3)
set(TZ_BUILD_FLAGS_ssse3 -mssse3)
set(TZ_BUILD_FLAGS_sse41 -msse4.1)
set(TZ_BUILD_FLAGS_avx   -mavx)
set(TZ_BUILD_FLAGS_avx2  -mavx2 -mfma)
if(WIN32)
  # Win64 guarantees only 16-byte stack alignment: let the assembler turn
  # aligned VEX moves into unaligned ones, so spills of ymm registers can
  # never fault.
  list(APPEND TZ_BUILD_FLAGS_avx  -Wa,-muse-unaligned-vector-move)
  list(APPEND TZ_BUILD_FLAGS_avx2 -Wa,-muse-unaligned-vector-move)
endif()

# tz_add_imaging_library(<name> COMMON <files...> KERNELS <files...>)
# Builds <name> as a static library of the COMMON sources (compiled once, at
# the baseline level) and the KERNELS sources compiled five times into the
# object libraries <name>_<build>.
function(tz_add_imaging_library name)
  cmake_parse_arguments(ARG "" "" "COMMON;KERNELS" ${ARGN})
  set(objects)
  set(index 0)
  foreach(build IN LISTS TZ_BUILD_NAMES)
    add_library(${name}_${build} OBJECT ${ARG_KERNELS})
    target_compile_options(${name}_${build} PRIVATE ${TZ_BUILD_FLAGS_${build}})
    target_compile_definitions(${name}_${build} PRIVATE TZ_BUILD=${index})
    target_include_directories(${name}_${build} PUBLIC ${CMAKE_SOURCE_DIR}/imaging)
    list(APPEND objects $<TARGET_OBJECTS:${name}_${build}>)
    math(EXPR index "${index} + 1")
  endforeach()
  add_library(${name} STATIC ${ARG_COMMON} ${objects})
  target_compile_options(${name} PRIVATE ${TZ_BUILD_FLAGS_base})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/imaging)
endfunction()
