#include "foundation/listwnd/xlist_wnd.h"

#include <algorithm>

#include "foundation/listwnd/xlist_view.h"
#include "tebin/core/env.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"

namespace tebin {

namespace {
constexpr int kBoldIncrease = 300;
constexpr int kMaxWeight = 1000;
// The size a new top-level frame gets when it has none of its own.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 420;
}  // namespace

Menu* LoadNamedMenu(const std::string& name, QObject* owner) {
  const std::string path = CurrentResources().FindFile("menus", name, {".txt"});
  std::string text;
  if (path.empty() || !Env::Default()->ReadFileToString(path, &text)) return nullptr;
  MenuTemplate tmpl;
  std::string error;
  if (!ParseMenuTemplate(text, &tmpl, &error)) return nullptr;
  return new Menu(tmpl, owner);
}

CXListWnd::CXListWnd() { OnCommand(kCmdListFont, [this] { OnFontCommand(); }); }

CXListWnd::~CXListWnd() {
  // The view goes with the widget tree; it must not outlive its document.
  if (view_ && document_) document_->RemoveView(view_);
}

bool CXListWnd::Create(const std::string& title, QWidget* parent) {
  if (view_) return false;  // created once
  document_ = std::make_unique<CXListDoc>();
  if (parent) setParent(parent, windowFlags() | Qt::Window);
  setWindowTitle(ToQString(title));
  resize(kDefaultWidth, kDefaultHeight);
  // Without its menu resource the window still works; its commands stay
  // reachable through SendCommand.
  menu_ = LoadNamedMenu(kListMenuName, this);
  if (menu_) SetMenu(menu_);

  if (!has_list_font_) {
    list_font_ = gdi::GetStockFont(gdi::SYSTEM_FONT).GetLogFont();
    has_list_font_ = true;
  }
  if (!has_bold_font_) {
    gdi::LogFont bold = list_font_;
    CreateBoldFont(bold);
  }

  view_ = new CXListView;
  setCentralWidget(view_);
  document_->AddView(view_);
  SetActiveView(view_);
  view_->CreateForFrame(this);
  view_->OnInitialUpdate();
  return true;
}

void CXListWnd::RefreshRows() {
  if (document_) document_->UpdateAllViews(nullptr, kHintListRows);
}

void CXListWnd::CreateBoldFont(gdi::LogFont& description) {
  description.weight = std::min(description.weight + kBoldIncrease, kMaxWeight);
  bold_font_ = description;
  has_bold_font_ = true;
}

void CXListWnd::OnFontCommand() {
  QFont font = ListQFont();
  if (RunFontDialog(font, this) != IDOK) return;
  list_font_ = gdi::QFontToLogFont(font);
  gdi::LogFont bold = list_font_;
  CreateBoldFont(bold);
  if (document_) document_->UpdateAllViews(nullptr, kHintListFonts);
}

bool CXListWnd::OnClose() {
  if (Application* app = Application::instance())
    if (QWidget* main = app->main_frame()) main->activateWindow();
  hide();
  return false;
}

}  // namespace tebin
