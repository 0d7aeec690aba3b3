list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sep_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sep_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sep_driver.cpp)
