list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/linear_border.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nearest_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linear_interior_u8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linear_interior_float.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nearest_branch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linear_branch.cpp)
