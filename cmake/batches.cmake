# Compiles each library's and program's sources in batches: one unit that
# includes several source files parses the heavy Qt, GoogleTest and standard
# headers once for all of them, which halves a cold build. The batch files
# name their members by paths from the project root, so clones in different
# folders produce the same batches and share the compiler cache (CMake's own
# unity build writes absolute paths).
#
# A source that cannot share a unit with others (it defines a file-local
# name another member of its batch defines too) is listed here and compiled
# on its own.
set(TEBIN_ALONE_SOURCES
  fleet/engine/gps_track.cc
  foundation/listwnd/color_controls.cc
  netedit/ui/zone_page_actions.cc
  rastermap/image/gif.cc
  rastermap/image/tiff.cc
  rastermap/map/tvc_tools.cc
  route/dialogs/route_stops_dlg.cc
  tests/netdb/measure_test.cc
  tests/netdb/spatial_test.cc
  tests/netedit/segedit_editor_test.cc
  tests/netedit/segment_select_dlg_test.cc
  tests/netedit/segment_viewer_test.cc
  tests/netedit/selection_archive_test.cc
  tests/netedit/zone_browser_test.cc
  tests/netedit/zone_pages_test.cc
  tests/rastermap/metafile_wmf_test.cc
  tests/reliability/fleet_settings_saves_test.cc
  tests/route/ui_export_test.cc
  tests/route/ui_windows_test.cc
  thematic/ui/options_dlg.cc
  view/palette/pen_dlg.cc
  view/ui/field_glass_dlg.cc
)

function(_tebin_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _tebin_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_tebin_batch_target target size)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "EXECUTABLE")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(members)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.(cc|cpp)$" OR src MATCHES "^\\$<")
      continue()
    endif()
    if(IS_ABSOLUTE ${src})
      set(abs ${src})
    else()
      set(abs ${source_dir}/${src})
    endif()
    cmake_path(NORMAL_PATH abs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${abs} NORMALIZE in_tree)
    if(NOT in_tree OR abs MATCHES "^${PROJECT_BINARY_DIR}/")
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(rel IN_LIST TEBIN_ALONE_SOURCES)
      continue()
    endif()
    list(APPEND members ${abs})
  endforeach()
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()
  set(index 0)
  set(batch_files)
  while(members)
    list(SUBLIST members 0 ${size} batch)
    list(LENGTH members left)
    if(left GREATER size)
      list(SUBLIST members ${size} -1 members)
    else()
      set(members)
    endif()
    list(LENGTH batch taken)
    if(taken LESS 2)
      break()
    endif()
    set(content "// Generated: sources of ${target} compiled as one unit.\n")
    foreach(abs IN LISTS batch)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    set(batch_file ${PROJECT_BINARY_DIR}/batches/${target}_${index}.cc)
    file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}")
    list(APPEND batch_files ${batch_file})
    set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR index "${index} + 1")
  endwhile()
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

function(tebin_compile_in_batches size)
  _tebin_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    _tebin_batch_target(${target} ${size})
  endforeach()
endfunction()
