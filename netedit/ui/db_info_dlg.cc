#include "ui/db_info_dlg.h"

#include <cstdio>

#include "db/net_db.h"
#include "tebin/ui/help.h"

namespace tebin {

namespace {
constexpr uint32_t kDbInfoHelpTopic = 3;
}  // namespace

std::string DbVersionText(const DBData& header) {
  return std::to_string(header.MajorVersion) + "." + std::to_string(header.MinorVersion);
}

std::string DbReleaseDateText(const DBData& header) {
  int year = header.Anno < 95 ? 2000 + header.Anno : 1900 + header.Anno;
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%d", static_cast<int>(header.Mese), year);
  return text;
}

DbInfo DbInfoFromNetwork(const CNetDB& db, uint16_t catalogs) {
  DbInfo info;
  const DBData& h = db.header();
  info.name = h.Nome;
  info.version = DbVersionText(h);
  info.release_date = DbReleaseDateText(h);
  db.GetNodeCount(&info.nodes);
  db.GetSegmentCount(&info.segments);
  db.GetStreetCount(&info.streets);
  db.GetBoroughCount(&info.boroughs);
  db.GetTownCount(&info.towns);
  info.catalogs = catalogs;
  return info;
}

bool CDbInfoDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetItemText(3545, info_.name);
  SetItemText(3548, info_.version);
  SetItemText(3550, info_.release_date);
  SetItemText(3554, std::to_string(info_.nodes));
  SetItemText(3556, std::to_string(info_.segments));
  SetItemText(3558, std::to_string(info_.streets));
  SetItemText(3560, std::to_string(info_.boroughs));
  SetItemText(3497, std::to_string(info_.towns));
  SetItemText(3563, std::to_string(info_.catalogs));
  return true;
}

void CDbInfoDlg::OnPaint(QPainter&) { SetHelpContext(kDbInfoHelpTopic); }

}  // namespace tebin
