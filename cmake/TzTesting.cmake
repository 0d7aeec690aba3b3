# GoogleTest: the native tree uses the system's libgtest; the Windows tree
# builds it from the sources of Debian's googletest package with the same
# cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(TZ_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TZ_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(TZ_GTEST_LIBS GTest::gtest GTest::gtest_main)
  if(NOT TARGET GTest::gtest)
    set(TZ_GTEST_LIBS gtest gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
  set(TZ_GTEST_LIBS GTest::gtest GTest::gtest_main)
endif()

# tz_add_test(<name> SOURCES <files...> [LIBS <libs...>])
# One executable per area; CTest runs it (under Wine in the Windows tree,
# through CMAKE_CROSSCOMPILING_EMULATOR).
function(tz_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_options(${name} PRIVATE -msse3)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tzimaging ${TZ_GTEST_LIBS})
  if(NOT WIN32)
    find_package(Threads REQUIRED)
    target_link_libraries(${name} PRIVATE Threads::Threads)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
