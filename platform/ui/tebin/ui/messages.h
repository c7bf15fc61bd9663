// Message numbers, key codes and flags in the program's own vocabulary.
//
// Windows of the layer (tebin/ui/window.h) receive their input as messages
// (WM_LBUTTONDOWN with MK_* flags in wParam and the point in lParam, WM_TIMER
// with the timer id, WM_HSCROLL with an SB_* code...), and the program's own
// private messages are WM_USER + n with their wParam/lParam meaning. Build
// lParam values with MakeLParam and take them apart with LoWord/HiWord or
// XOfLParam/YOfLParam (signed client coordinates).
#pragma once

#include <cstdint>
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

enum : uint32_t {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_ERASEBKGND = 0x0014,
  WM_SHOWWINDOW = 0x0018,
  WM_SETCURSOR = 0x0020,
  WM_MOUSEACTIVATE = 0x0021,
  WM_GETFONT = 0x0031,
  WM_COPYDATA = 0x004A,
  WM_NOTIFY = 0x004E,
  WM_HELP = 0x0053,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_MOUSEWHEEL = 0x020A,
  WM_DDE_INITIATE = 0x03E0,
  WM_DDE_TERMINATE = 0x03E1,
  WM_DDE_ADVISE = 0x03E2,
  WM_DDE_UNADVISE = 0x03E3,
  WM_DDE_ACK = 0x03E4,
  WM_DDE_DATA = 0x03E5,
  WM_DDE_REQUEST = 0x03E6,
  WM_DDE_POKE = 0x03E7,
  WM_DDE_EXECUTE = 0x03E8,
  WM_USER = 0x0400,
};

// Key and button state flags of mouse messages (wParam).
enum : uint32_t {
  MK_LBUTTON = 0x0001,
  MK_RBUTTON = 0x0002,
  MK_SHIFT = 0x0004,
  MK_CONTROL = 0x0008,
  MK_MBUTTON = 0x0010,
};

// Scroll codes of WM_HSCROLL / WM_VSCROLL (low word of wParam; the high word
// carries the position for SB_THUMBPOSITION and SB_THUMBTRACK). Track bars
// send the same values.
enum : int {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};
// Which of a window's own scroll bars.
enum : int { SB_HORZ = 0, SB_VERT = 1 };

// WM_SIZE types.
enum : int { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// Virtual key codes (WM_KEYDOWN wParam, accelerators). Letters and digits
// are their upper-case ASCII codes.
enum : int {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_F24 = 0x87,
  VK_NUMLOCK = 0x90,
  VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE,
};
constexpr int VK_F(int n) { return VK_F1 + n - 1; }

// Notification codes of WM_COMMAND from controls (high word of wParam).
enum : int {
  BN_CLICKED = 0,
  BN_DOUBLECLICKED = 5,
  EN_SETFOCUS = 0x0100,
  EN_KILLFOCUS = 0x0200,
  EN_CHANGE = 0x0300,
  EN_UPDATE = 0x0400,
  CBN_SELCHANGE = 1,
  CBN_DBLCLK = 2,
  CBN_SETFOCUS = 3,
  CBN_KILLFOCUS = 4,
  CBN_EDITCHANGE = 5,
  CBN_EDITUPDATE = 6,
  CBN_DROPDOWN = 7,
  CBN_CLOSEUP = 8,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  LBN_SETFOCUS = 4,
  LBN_KILLFOCUS = 5,
};
// Notification codes of the common controls (list views, trees, tabs,
// headers). They reach a dialog's OnCommand like the codes above.
enum : int {
  NM_CLICK = -2,
  NM_DBLCLK = -3,
  NM_RETURN = -4,
  NM_RCLICK = -5,
  NM_SETFOCUS = -7,
  NM_KILLFOCUS = -8,
  LVN_ITEMCHANGED = -101,
  LVN_COLUMNCLICK = -108,
  HDN_ITEMCHANGED = -301,
  TVN_SELCHANGED = -402,
  TCN_SELCHANGE = -551,
  TCN_SELCHANGING = -552,
};

// Command ids the layer itself knows (menus and tool bars of the program use
// them for the standard commands).
enum : int {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = res::kCmdFileOpen,
  ID_FILE_CLOSE = res::kCmdFileClose,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PAGE_SETUP = 57605,
  ID_FILE_PRINT_SETUP = res::kCmdFilePrintSetup,
  ID_FILE_PRINT = res::kCmdFilePrint,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = res::kCmdFilePrintPreview,
  ID_FILE_MRU_FILE1 = res::kCmdFileMruFile1,
  ID_WINDOW_NEW = res::kCmdWindowNew,
  ID_WINDOW_ARRANGE = 57649,
  ID_WINDOW_CASCADE = res::kCmdWindowCascade,
  ID_WINDOW_TILE_HORZ = res::kCmdWindowTileHorz,
  ID_WINDOW_TILE_VERT = 57652,
  ID_WINDOW_NEXT = res::kCmdWindowNext,          // Ctrl+Tab, Ctrl+F6
  ID_WINDOW_PREVIOUS = res::kCmdWindowPrevious,  // Ctrl+Shift+Tab, Ctrl+Shift+F6
  ID_APP_ABOUT = res::kCmdAppAbout,
  ID_APP_EXIT = res::kCmdAppExit,
  ID_HELP_INDEX = 57666,
  ID_HELP_FINDER = res::kCmdHelpFinder,
  ID_HELP_USING = 57668,
  ID_CONTEXT_HELP = 57669,
  ID_HELP = 57670,
  ID_DEFAULT_HELP = 57671,
  ID_INDICATOR_CAPS = 59137,
  ID_INDICATOR_NUM = 59138,
  ID_INDICATOR_SCRL = 59139,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = res::kCmdViewStatusBar,
  ID_APPLY_NOW = 0x3021,
};

// String ids of the layer's own texts (res/strings/*.txt).
enum : uint32_t {
  kIdsIdleMessage = res::kStrIdleMessage,       // "Pronto"
  kIdsParseInt = res::kStrParseInt,          // "Digitare un numero intero."
  kIdsParseReal = res::kStrParseReal,         // "Digitare un numero."
  kIdsParseIntRange = res::kStrParseIntRange,     // "Digitare un numero intero compreso tra %1 e %2."
  kIdsParseRealRange = res::kStrParseRealRange,    // "Digitare un numero compreso tra %1 e %2."
  kIdsParseStringSize = res::kStrParseStringSize,   // "Non digitare più di %1 caratteri."
  kIdsParseRadioButton = res::kStrParseRadioButton,  // "Selezionare un pulsante."
  kIdsCommandFailed = res::kStrCommandFailed,     // "Comando non riuscito."
  kIdsHelpMissing = res::kStrHelpMissing,       // "Guida non disponibile (argomento %1)."
  kIdsAskToSave = res::kStrAskToSave,           // "Salvare le modifiche apportate a %1?"
  kIdsUntitled = res::kStrUntitled,             // "senza titolo"
};

constexpr uint16_t LoWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr LPARAM MakeLParam(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}
constexpr WPARAM MakeWParam(int lo, int hi) {
  return static_cast<WPARAM>(static_cast<uint32_t>(MakeLParam(lo, hi)));
}
// Signed client coordinates of a mouse message's lParam.
constexpr int XOfLParam(LPARAM lp) { return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lp))); }
constexpr int YOfLParam(LPARAM lp) { return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lp))); }

}  // namespace tebin
