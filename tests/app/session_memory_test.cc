// A long session opens and closes sets again and again: whatever a closed set
// owned (its frame, view, backing image, registry entries, widgets made for
// it) must go with it, or the program grows with every round.
#include <QApplication>
#include <QMdiArea>

#include "tests/app/app_fixture.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;

class SessionMemoryTest : public AppFixture {
 protected:
  // Opens the set, closes it as File > Close does and lets the event loop
  // run what the close left for it (the frames go by deferred delete).
  void OpenAndClose(const std::string& ktr) {
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->network_open());
    EXPECT_EQ(CKestrinView::view_count(), 1);
    doc->OnCloseDocument();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  size_t OpenDocuments() const {
    size_t count = 0;
    for (const auto& t : app_->doc_templates()) count += t->documents().size();
    return count;
  }
};

TEST_F(SessionMemoryTest, ClosedSetsLeaveNoFrameViewDocumentOrWidgetBehind) {
  CKestrinApp& app = StartApp();
  const std::string ktr = CopySample("liechtenstein");
  // The first round makes what lives for the program (bars, menus).
  OpenAndClose(ktr);
  const qsizetype widgets = QApplication::allWidgets().size();
  const qsizetype main_frame_objects = app.main_window()->findChildren<QObject*>().size();

  for (int round = 0; round < 3; ++round) OpenAndClose(ktr);

  EXPECT_EQ(CKestrinView::view_count(), 0);
  EXPECT_TRUE(app.main_window()->mdi_area()->subWindowList().empty());
  EXPECT_EQ(OpenDocuments(), 0u);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets);
  EXPECT_EQ(app.main_window()->findChildren<QObject*>().size(), main_frame_objects);
}

}  // namespace
}  // namespace tebin
