list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cubic_weights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cubic_interior.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cubic_border.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cubic_branch.cpp)
