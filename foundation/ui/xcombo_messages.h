// Private messages, notifications and child ids of the owner-built combo box
// (XComboBox) and its list window.
//
// Notifications go to the combo box's parent as sent messages with
// wParam = the combo box's control id and lParam = 0.
#pragma once

#include <cstdint>

#include "tebin/ui/messages.h"

namespace tebin {

enum : uint32_t {
  // To the combo box.
  XCM_KEY = WM_USER + 20,            // a key passed on by the edit; wParam: VK_* code
  XCM_SYNCTEXT = WM_USER + 21,       // copy the highlighted item's text into the edit
  XCM_SHOWDROPDOWN = WM_USER + 60,   // wParam non-zero opens the list, zero closes it

  // To the combo box's parent.
  XCN_CLOSEUP = WM_USER + 130,     // the list was hidden, before the edit text is matched
  XCN_EDITCHANGE = WM_USER + 133,  // the edit text changed and the list followed it
  XCN_EDITUPDATE = WM_USER + 134,  // the edit is about to show changed text
  XCN_KILLFOCUS = WM_USER + 136,   // the edit lost the focus outside the control
  XCN_SELCHANGE = WM_USER + 137,   // the highlight changed by a click or a key in the list
  XCN_SETFOCUS = WM_USER + 140,    // the edit received the focus
  XCN_CHANGE = WM_USER + 141,      // after XCN_EDITCHANGE and after every XCN_SELCHANGE
  XCN_RETURN = WM_USER + 142,      // Return with the list closed moved the focus on
  XCN_DROPDOWN = WM_USER + 143,    // the list is placed and about to show
};

// Control ids of the parts of one combo box.
enum : int {
  kXComboOuterFrameId = 0,
  kXComboEditId = 6000,
  kXComboButtonId = 6001,
  kXComboListId = 6002,  // simple mode only
  kXComboScrollBarId = 6003,
  kXComboInnerFrameId = 0xFFFF,
};

// Row colours, in the layout of the drawing layer's COLORREF (0x00BBGGRR).
using ComboColor = uint32_t;
enum ComboColorIndex : int {
  kComboRowBackground = 0,
  kComboRowText = 1,
  kComboHighlightBackground = 2,
  kComboHighlightText = 3,
};

}  // namespace tebin
