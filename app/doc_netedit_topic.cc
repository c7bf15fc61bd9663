#include "doc_netedit_topic.h"

#include "doc_data.h"
#include "tebin/ui/dialog.h"
#include "ui/segment_editor.h"

namespace tebin {

DocNetEditTopic::DocNetEditTopic(CDocData* data) : data_(data) {}
DocNetEditTopic::~DocNetEditTopic() = default;

bool DocNetEditTopic::RunSegmentDataDialog(std::vector<SegmentInfo>* list) {
  CNetDB* net = data_->net();
  if (!net || !list || list->empty()) return false;
  CSegmentDataDlg dialog(net, data_->names());
  dialog.FindCommonFields(*list);
  if (dialog.DoModal() != IDOK) return false;
  dialog.ApplyToSelection(*list);
  return true;
}

}  // namespace tebin
