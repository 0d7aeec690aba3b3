list(APPEND TZ_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lanczos_sample_table.cpp)
list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lanczos_weights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lanczos_interior.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lanczos_border.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lanczos_branch.cpp)
