list(APPEND FOUNDATION_SOURCES
  util/compare_names.cc
  util/file_utils.cc
  util/names.cc
  util/path_utils.cc
  util/settings.cc
  util/status.cc
  util/text_utils.cc
)
