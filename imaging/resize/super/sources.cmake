list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/super_frac.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_int.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_int34.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_average.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edge_pad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_branch.cpp)
