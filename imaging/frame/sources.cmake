list(APPEND TZ_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpuid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpu_features.cpp)
list(APPEND TZ_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/work_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_work_size_entry.cpp)
list(APPEND TZ_COMMON_SOURCES ${CMAKE_CURRENT_LIST_DIR}/copy_chunk_plan.cpp)
list(APPEND TZ_KERNEL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/checked_copy.cpp)
