list(APPEND FOUNDATION_SOURCES
  geo/angle_text.cc
  geo/geo_point.cc
  geo/geometry.cc
  geo/line_stepper.cc
)
