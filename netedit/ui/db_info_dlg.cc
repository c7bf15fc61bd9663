/*
 * Takes a snapshot of an open network's header and element counts and shows it in the labels of a
 * dialog. DbInfoFromNetwork builds the snapshot with the two text helpers, and OnInitDialog reads
 * only the copy the dialog holds, so a later change to the network does not reach a dialog already
 * made.
 */
#include "netedit/ui/db_info_dlg.h"

#include <cstdio>

#include "netdb/db/net_db.h"
#include "tebin/ui/help.h"
#include "tebin/res/control_ids.h"

namespace tebin {

namespace {
constexpr uint32_t kDbInfoHelpTopic = 3;
}  // namespace

std::string DbVersionText(const DBData& header) {
  return std::to_string(header.MajorVersion) + "." + std::to_string(header.MinorVersion);
}

std::string DbReleaseDateText(const DBData& header) {
  // Mese 3 with Anno 4 gives "03/2004". At the pivot, 94 gives 2094 and 95 gives 1995; values past
  // 99 run on from 1900, so 120 gives 2020.
  int year = header.Anno < 95 ? 2000 + header.Anno : 1900 + header.Anno;
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%d", static_cast<int>(header.Mese), year);
  return text;
}

DbInfo DbInfoFromNetwork(const CNetDB& db, uint16_t catalogs) {
  DbInfo info;
  const DBData& h = db.header();
  info.name = h.Commento;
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
  SetItemText(res::kCtlNetworkInfoNameLabel, info_.name);
  SetItemText(res::kCtlNetworkInfoVersionLabel, info_.version);
  SetItemText(res::kCtlReleaseDateLabel, info_.release_date);
  SetItemText(res::kCtlNodesLabel, std::to_string(info_.nodes));
  SetItemText(res::kCtlSegmentsLabel, std::to_string(info_.segments));
  SetItemText(res::kCtlStreetsLabel, std::to_string(info_.streets));
  SetItemText(res::kCtlNetworkInfoLocalityLabel, std::to_string(info_.boroughs));
  SetItemText(res::kCtlNetworkInfoTownLabel, std::to_string(info_.towns));
  SetItemText(res::kCtlCatalogsLabel, std::to_string(info_.catalogs));
  return true;
}

void CDbInfoDlg::OnPaint(QPainter&) { SetHelpContext(kDbInfoHelpTopic); }

}  // namespace tebin
