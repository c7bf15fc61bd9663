/*
 * Draws and measures text. Drawing and measuring both work in device pixels and convert results
 * back to logical units through the context's scale. DrawText splits its input into lines,
 * measures them with GetTextExtent and sends each to ExtTextOut, which passes the mapped position
 * to Impl::DrawTextAt. The current position and text alignment in state_ affect where output
 * lands, so DrawText swaps the alignment while it draws.
 */
#include "tebin/gdi/device_context.h"

#include <QGuiApplication>

#include "platform/gdi/device_context_impl.h"
#include "tebin/gdi/text.h"

namespace tebin::gdi {

namespace {

// Qt's font classes need a QGuiApplication. With no application object, or only a core one, the
// cast gives null and the text calls here return empty or failed results.
bool HaveGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

// ---- Text ---------------------------------------------------------------------------------------

bool DeviceContext::TextOut(int x, int y, std::string_view text) {
  return ExtTextOut(x, y, 0, nullptr, text, nullptr);
}

bool DeviceContext::ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::string_view text,
                               const int* dx) {
  if (!HaveGuiApp()) return false;
  QRect box;
  if (rect != nullptr) box = Impl::DeviceBox(*this, rect->left, rect->top, rect->right, rect->bottom);
  // The background is filled before the empty-text test, so a call with no text can still be used
  // to paint a solid rectangle.
  if (rect != nullptr && (options & ETO_OPAQUE)) {
    QPainter* p = Painter();
    if (p == nullptr) return false;
    ApplyClip(p);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(box, Impl::Color(*this, state_.bk_color));
  }
  if (text.empty()) return true;
  const bool update_cp = (state_.text_align & TA_UPDATECP) != 0;
  // With TA_UPDATECP the x and y arguments are ignored and the current position is the reference
  // point.
  Point ref = update_cp ? state_.current : Point{x, y};
  std::optional<std::vector<double>> advances;
  if (dx != nullptr) {
    advances.emplace();
    // dx needs one entry per byte of text, in logical units; an advance of 10 at scale 1.5 becomes
    // 15 pixels.
    for (size_t i = 0; i < text.size(); ++i) advances->push_back(dx[i] * std::fabs(Impl::ScaleX(*this)));
  }
  Point d = LPtoDP(ref);
  const QRect* clip = (rect != nullptr && (options & ETO_CLIPPED)) ? &box : nullptr;
  double width = Impl::DrawTextAt(*this, QPoint(d.x, d.y), Cp1252ToQString(text),
                                  advances ? &*advances : nullptr, clip);
  if (update_cp) {
    const double sx = std::fabs(Impl::ScaleX(*this));
    // The drawn width is in pixels and is scaled back: 30 pixels at scale 1.5 move the position by
    // 20. Only x changes.
    state_.current.x += static_cast<int>(std::lround(width / (sx == 0 ? 1 : sx)));
  }
  return true;
}

Size DeviceContext::GetTextExtent(std::string_view text) const {
  if (!HaveGuiApp()) return {};
  QFontMetricsF m(Impl::DeviceFont(*this));
  const double w = m.horizontalAdvance(Cp1252ToQString(text));
  const double h = m.ascent() + m.descent();
  const double sx = std::fabs(Impl::ScaleX(*this)), sy = std::fabs(Impl::ScaleY(*this));
  return {static_cast<int32_t>(std::lround(w / sx)), static_cast<int32_t>(std::lround(h / sy))};
}

bool DeviceContext::GetTextMetrics(TextMetrics* tm) const {
  if (!HaveGuiApp()) return false;
  QFont font = Impl::DeviceFont(*this);
  QFontMetricsF m(font);
  const double sy = std::fabs(Impl::ScaleY(*this)), sx = std::fabs(Impl::ScaleX(*this));
  tm->ascent = static_cast<int>(std::lround(m.ascent() / sy));
  tm->descent = static_cast<int>(std::lround(m.descent() / sy));
  // Adds the rounded parts so that ascent and descent always sum to height: 12.4 and 3.4 give 12 +
  // 3 = 15, where rounding the sum would give 16.
  tm->height = tm->ascent + tm->descent;
  tm->internal_leading = std::max(0, tm->height - static_cast<int>(std::lround(font.pixelSize() / sy)));
  tm->external_leading = static_cast<int>(std::lround(std::max(0.0, m.leading()) / sy));
  tm->ave_char_width = static_cast<int>(std::lround(m.averageCharWidth() / sx));
  tm->max_char_width = static_cast<int>(std::lround(m.maxWidth() / sx));
  tm->weight = font.weight();
  return true;
}

int DeviceContext::DrawText(std::string_view text, Rect* rect, unsigned format) {
  if (!HaveGuiApp() || rect == nullptr) return 0;
  const int line_h = std::max(1, GetTextExtent("X").cy);
  // Break into lines: at CR/LF unless single-line, and at blanks that would
  // pass the right edge with DT_WORDBREAK.
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    lines.emplace_back(text);
  } else {
    std::string cur;
    auto flush = [&] { lines.push_back(cur); cur.clear(); };
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '\r' || c == '\n') {
        flush();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
        continue;
      }
      if ((format & DT_WORDBREAK) && c != ' ') {
        // Takes a whole word and tests it against the line so far. If only "one two" fits, "one
        // two three" drops the blank after "two", ends that line and starts the next with "three".
        // A word wider than the rectangle is not split.
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\r' && text[j] != '\n') ++j;
        std::string word(text.substr(i, j - i));
        std::string trial = cur + word;
        if (!cur.empty() && GetTextExtent(trial).cx > rect->Width()) {
          while (!cur.empty() && cur.back() == ' ') cur.pop_back();
          flush();
          trial = word;
        }
        cur = trial;
        i = j;
        continue;
      }
      cur.push_back(c);
      ++i;
    }
    // Empty text still yields one line, while a trailing line break adds no extra one.
    if (!cur.empty() || lines.empty()) flush();
  }
  int max_w = 0;
  for (const std::string& l : lines) max_w = std::max(max_w, GetTextExtent(l).cx);
  const int total_h = line_h * static_cast<int>(lines.size());
  // Measuring only changes the right and bottom edges, draws nothing and leaves the alignment
  // untouched.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + max_w;
    rect->bottom = rect->top + total_h;
    return total_h;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      y = rect->top + (rect->Height() - line_h) / 2;
    } else if (format & DT_BOTTOM) {
      y = rect->bottom - line_h;
    }
  }
  // x and y below are top-left corners, so the caller's alignment must not apply. This also clears
  // TA_UPDATECP, which would make ExtTextOut ignore them.
  const unsigned old_align = SetTextAlign(TA_TOP | TA_LEFT);
  for (const std::string& l : lines) {
    const int w = GetTextExtent(l).cx;
    int x = rect->left;
    if (format & DT_CENTER) {
      x = rect->left + (rect->Width() - w) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - w;
    }
    ExtTextOut(x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, rect, l, nullptr);
    y += line_h;
  }
  SetTextAlign(old_align);
  return total_h;
}

}  // namespace tebin::gdi
