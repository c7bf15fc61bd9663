// "Informazioni sul database": the identity and size of the open road
// network and the number of catalogs of the map set. The handler of the
// command fills the values (DbInfoFromNetwork) and runs the dialog, which
// only shows them.
#pragma once

#include <cstdint>
#include <string>

#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CNetDB;
struct DBData;

struct DbInfo {
  std::string name;  // the header's description (Commento)
  std::string version;       // "major.minor"
  std::string release_date;  // "MM/YYYY"
  uint32_t nodes = 0;
  uint32_t segments = 0;
  uint32_t streets = 0;
  uint32_t boroughs = 0;
  uint32_t towns = 0;
  uint16_t catalogs = 0;
};

// "%d.%d" of the header's major and minor version.
std::string DbVersionText(const DBData& header);
// "%02d/%d": a two-digit year below 95 counts from 2000, else from 1900.
std::string DbReleaseDateText(const DBData& header);
// The values of the dialog for an open network; `catalogs` comes from the
// map set's catalog set.
DbInfo DbInfoFromNetwork(const CNetDB& db, uint16_t catalogs);

class CDbInfoDlg : public Dialog {
 public:
  explicit CDbInfoDlg(const DbInfo& info, QWidget* parent = nullptr)
      : Dialog(res::kDlgNetworkInfo, parent), info_(info) {}

  const DbInfo& info() const { return info_; }

 protected:
  bool OnInitDialog() override;
  void OnPaint(QPainter& painter) override;

 private:
  DbInfo info_;
};

}  // namespace tebin
