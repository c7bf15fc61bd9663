list(APPEND FOUNDATION_SOURCES
  arrays/global_array.cc
  arrays/paged_array.cc)
