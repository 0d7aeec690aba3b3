# The five builds of the image-primitive library. Every kernel source is
# compiled once per build, with that build's instruction-set flags; the
# source wraps its code in TZ_BUILD_NS, so no two builds ever share a symbol.
#
# The list of builds itself lives in imaging/frame/build.h (TZ_BUILD_LIST);
# this file only gives each build its flags, and configuring stops when the
# two disagree.
set(TZ_BUILD_NAMES base ssse3 sse41 avx avx2)
set(TZ_BUILD_FLAGS_base  -msse3)
set(TZ_BUILD_FLAGS_ssse3 -mssse3)
set(TZ_BUILD_FLAGS_sse41 -msse4.1)
set(TZ_BUILD_FLAGS_avx   -mavx)
set(TZ_BUILD_FLAGS_avx2  -mavx2 -mfma)

# X(<Name>, tz_<name>, <slots>, __VA_ARGS__) entries of the list, in order.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../imaging/frame/build.h tz_build_header)
string(REGEX MATCHALL "X\\([A-Za-z0-9]+, tz_[a-z0-9]+, [0-9]+, __VA_ARGS__\\)" tz_build_entries
       "${tz_build_header}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/../imaging/frame/build.h)
set(TZ_BUILD_ENUM_NAMES)
set(tz_listed_names)
foreach(entry IN LISTS tz_build_entries)
  string(REGEX MATCH "^X\\(([A-Za-z0-9]+), tz_([a-z0-9]+)," _ "${entry}")
  list(APPEND TZ_BUILD_ENUM_NAMES ${CMAKE_MATCH_1})
  list(APPEND tz_listed_names ${CMAKE_MATCH_2})
endforeach()
if(NOT tz_listed_names STREQUAL TZ_BUILD_NAMES)
  message(FATAL_ERROR "cmake/TzBuilds.cmake names the builds '${TZ_BUILD_NAMES}' but "
                      "imaging/frame/build.h lists '${tz_listed_names}'")
endif()
foreach(build IN LISTS TZ_BUILD_NAMES)
  if(NOT DEFINED TZ_BUILD_FLAGS_${build})
    message(FATAL_ERROR "build '${build}' has no flags in cmake/TzBuilds.cmake")
  endif()
endforeach()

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
    list(GET TZ_BUILD_ENUM_NAMES ${index} enum_name)
    target_compile_definitions(${name}_${build} PRIVATE TZ_BUILD=${index} TZ_BUILD_NS=tz_${build}
                                                        TZ_BUILD_IS_${enum_name}=1)
    target_include_directories(${name}_${build} PUBLIC ${CMAKE_SOURCE_DIR}/imaging)
    list(APPEND objects $<TARGET_OBJECTS:${name}_${build}>)
    math(EXPR index "${index} + 1")
  endforeach()
  add_library(${name} STATIC ${ARG_COMMON} ${objects})
  target_compile_options(${name} PRIVATE ${TZ_BUILD_FLAGS_base})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/imaging)
endfunction()
