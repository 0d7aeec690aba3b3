list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/work_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_size_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coordinate_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_carve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edge_blend.cpp)
