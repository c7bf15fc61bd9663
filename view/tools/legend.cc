#include "view/tools/legend.h"

namespace tebin {

void DrawLegendSample(gdi::DeviceContext& dc, const gdi::Rect& placeholder, const gdi::Pen& pen) {
  if (pen.width() < 0) return;
  const gdi::Pen old_pen = dc.SelectObject(pen);
  const int old_rop = dc.SetROP2(gdi::R2_COPYPEN);
  dc.MoveTo(placeholder.left + 2, placeholder.top + 5);
  dc.LineTo(placeholder.right - 2, placeholder.top + 5);
  dc.SetROP2(old_rop);
  dc.SelectObject(old_pen);
}

}  // namespace tebin
