list(APPEND VIEW_DRAW_SOURCES
  overlay/symbol_scale.cc
  overlay/overlay_symbols.cc
  overlay/network_overlay.cc
  overlay/overlay_pass.cc
  overlay/town_layer.cc
  overlay/window_shapes.cc
)
list(APPEND VIEW_SOURCES
  overlay/network_draw_data.cc
)
