# Window code of the foundations: the owner-built combo box with its list
# window, and the small shared controls and dialogs.
list(APPEND FOUNDATION_UI_SOURCES
  ui/scaled_scroll_bar.cc
  ui/shared_controls.cc
  ui/small_dialogs.cc
  ui/xcombo_box.cc
  ui/xcombo_button.cc
  ui/xcombo_list.cc
)
