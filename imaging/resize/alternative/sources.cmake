list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/linear_alt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lagrange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lanczos_f64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replicate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plain/plain_linear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plain/plain_taps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plain/plain_lagrange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plain/plain_tables.cpp)
