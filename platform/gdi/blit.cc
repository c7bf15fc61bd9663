/*
 * Copies, stretches or mirrors a source onto a 32-bit image and merges it with a pattern and the
 * pixels already there. Blit checks the request and clips it, then takes one of two paths:
 * CopyRows for a plain same-size copy, or the general loop. The loop asks MapAxis once per axis
 * which source pixels feed each destination pixel, reads rows through PixelSource, reduces them
 * with CombineSpan and passes the result to ApplyRop3. No state is kept between calls, and written
 * pixels come out opaque.
 */
#include "platform/gdi/blit_internal.h"

#include <algorithm>
#include <vector>

namespace tebin::gdi::internal {

void ImageSource::FetchRow(int y, int x0, int n, QRgb* out) const {
  const auto* row = reinterpret_cast<const QRgb*>(image_->constScanLine(y)) + x0;
  // An RGB32 image may hold anything in its top byte, so alpha is forced to 255; an ARGB32 image's
  // alpha is dropped, not blended.
  for (int i = 0; i < n; ++i) out[i] = row[i] | 0xFF000000u;
}

void DibSource::FetchRow(int y, int x0, int n, QRgb* out) const {
  const uint8_t* row = dib_->Row(y);
  switch (dib_->bit_count()) {
    case 8: {
      const auto& colors = dib_->colors();
      const int count = static_cast<int>(colors.size());
      for (int i = 0; i < n; ++i) {
        int idx = row[x0 + i];
        // An index past the end of the colour table gives opaque black instead of a read beyond
        // the table.
        out[i] = idx < count ? colors[static_cast<size_t>(idx)] : 0xFF000000u;
      }
      break;
    }
    case 24: {
      const uint8_t* p = row + 3 * x0;
      // A 24-bit DIB stores blue, green, red, hence the reversed order.
      for (int i = 0; i < n; ++i, p += 3) out[i] = qRgb(p[2], p[1], p[0]);
      break;
    }
    default:
      for (int i = 0; i < n; ++i) out[i] = dib_->PixelRgb(x0 + i, y);
      break;
  }
}

// The named cases are shortcuts for what the default loop would compute. The work is bitwise, so
// the three colour channels never affect one another.
uint32_t ApplyRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r;
  switch (rop) {
    case 0xCC: r = s; break;          // SRCCOPY
    case 0xF0: r = p; break;          // PATCOPY
    case 0x88: r = s & d; break;      // SRCAND
    case 0xEE: r = s | d; break;      // SRCPAINT
    case 0x66: r = s ^ d; break;      // SRCINVERT
    case 0x55: r = ~d; break;         // DSTINVERT
    case 0x5A: r = p ^ d; break;      // PATINVERT
    case 0x33: r = ~s; break;         // NOTSRCCOPY
    case 0x44: r = s & ~d; break;     // SRCERASE
    case 0x11: r = ~(s | d); break;   // NOTSRCERASE
    case 0xC0: r = p & s; break;      // MERGECOPY
    case 0xBB: r = ~s | d; break;     // MERGEPAINT
    case 0x00: r = 0; break;          // BLACKNESS
    case 0xFF: r = ~0u; break;        // WHITENESS
    case 0xAA: r = d; break;
    default: {
      // Bit i of the ROP byte is the result for P = bit 2, S = bit 1, D = bit 0 of i.
      r = 0;
      // Builds the result from the truth table, one set bit at a time. For 0xB8 bits 3, 4, 5 and 7
      // are set: where a source bit is 0 the pattern bit comes through, where it is 1 the
      // destination bit stays.
      for (int i = 0; i < 8; ++i) {
        if (((rop >> i) & 1) == 0) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
      }
      break;
    }
  }
  // Operations such as XOR would turn two opaque alphas into 0, so alpha is set again at the end.
  return r | 0xFF000000u;
}

namespace {

// Source columns (or rows) that one destination column (row) takes.
struct Span {
  int lo = 0;   // first source index
  int hi = 0;   // one past the last
  bool valid = false;
};

// The result is indexed by offset from the destination's left or top edge. Spans that reach no
// readable source pixel are marked invalid, and Blit leaves their destination pixels alone.
std::vector<Span> MapAxis(int dest_len, int src_start, int src_len, int src_limit, bool flip, bool combine) {
  std::vector<Span> spans(static_cast<size_t>(dest_len));
  const bool shrink = combine && src_len > dest_len;
  for (int i = 0; i < dest_len; ++i) {
    // Mirroring only changes which end is counted from: with dest_len 4, offset 0 takes the span
    // of offset 3.
    const int j = flip ? dest_len - 1 - i : i;
    Span s;
    if (shrink) {
      // Each span ends where the next begins, so no source pixel is lost or used twice. Shrinking
      // 10 to 4 gives 0-2, 2-5, 5-7 and 7-10, ends excluded; the 64-bit product keeps large
      // lengths from overflowing.
      s.lo = src_start + static_cast<int>(static_cast<int64_t>(j) * src_len / dest_len);
      s.hi = src_start + static_cast<int>(static_cast<int64_t>(j + 1) * src_len / dest_len);
      if (s.hi <= s.lo) s.hi = s.lo + 1;
      // A span partly outside the source is cut to its readable part; one wholly outside becomes
      // empty and fails the test below.
      s.lo = std::max(s.lo, 0);
      s.hi = std::min(s.hi, src_limit);
    } else {
      // Nearest source pixel to the centre of the destination pixel.
      s.lo = src_start + static_cast<int>((static_cast<int64_t>(2 * j + 1) * src_len) / (2 * static_cast<int64_t>(dest_len)));
      // Enlarging 2 pixels to 4 takes 0, 0, 1, 1; shrinking 4 to 2 without combining takes 1 and
      // 3.
      s.hi = s.lo + 1;
    }
    s.valid = s.lo >= 0 && s.hi <= src_limit && s.lo < s.hi;
    spans[static_cast<size_t>(i)] = s;
  }
  return spans;
}

// Combines the pixels of one span of a fetched row.
QRgb CombineSpan(const QRgb* row, int lo, int hi, int mode) {
  // The span must hold at least one pixel, since the average divides by its length; Blit passes
  // valid spans only.
  if (hi - lo == 1) return row[lo];
  if (mode == 1) {  // BLACKONWHITE: AND
    QRgb v = ~0u;
    for (int k = lo; k < hi; ++k) v &= row[k];
    return v;
  }
  if (mode == 2) {  // WHITEONBLACK: OR
    QRgb v = 0;
    for (int k = lo; k < hi; ++k) v |= row[k];
    return v | 0xFF000000u;
  }
  // HALFTONE: average.
  int r = 0, g = 0, b = 0;
  for (int k = lo; k < hi; ++k) {
    r += qRed(row[k]);
    g += qGreen(row[k]);
    b += qBlue(row[k]);
  }
  const int n = hi - lo;
  return qRgb(r / n, g / n, b / n);
}

// A plain copy without stretching: each destination row takes its source
// row as it is (what the general path below computes pixel by pixel).
void CopyRows(QImage* dest, const QRegion& area, const BlitRequest& rq) {
  // Source position minus destination position: with source x 10 and destination x 100 the shift
  // is -90, so device column 105 reads source column 15.
  const int shift_x = rq.source_rect.x() - rq.dest.x();
  const int shift_y = rq.source_rect.y() - rq.dest.y();
  // The destination pixels whose source pixel lies inside the source.
  const QRect readable = QRect(0, 0, rq.source->width(), rq.source->height()).translated(-shift_x, -shift_y);
  for (const QRect& r : area) {
    const QRect copy = r & readable;
    if (copy.isEmpty()) continue;
    for (int y = copy.top(); y <= copy.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(dest->scanLine(y)) + copy.left();
      rq.source->FetchRow(y + shift_y, copy.left() + shift_x, copy.width(), line);
      // DibSource hands out 8-bit colours as its table holds them, so alpha is set here, as
      // ApplyRop3 does on the general path.
      for (int i = 0; i < copy.width(); ++i) line[i] |= 0xFF000000u;
    }
  }
}

}  // namespace

void Blit(QImage* dest, const QRegion& visible, const BlitRequest& rq) {
  if (dest == nullptr || dest->isNull() || rq.dest.isEmpty()) return;
  const bool use_src = RopUsesSource(rq.rop);
  const bool use_pat = RopUsesPattern(rq.rop);
  // A missing source or pattern matters only when the ROP reads it; a pure pattern fill passes
  // without a source.
  if (use_src && (rq.source == nullptr || rq.source_rect.isEmpty())) return;
  if (use_pat && (rq.pattern == nullptr || rq.pattern->kind == PatternSource::kNone)) return;

  // The loops write straight into scan lines without checking bounds, so the area must be cut to
  // the image first.
  const QRegion area = visible.intersected(rq.dest).intersected(dest->rect());
  if (area.isEmpty()) return;

  if (rq.rop == 0xCC && !rq.flip_x && !rq.flip_y && rq.source_rect.size() == rq.dest.size()) {
    CopyRows(dest, area, rq);
    return;
  }

  const int mode = rq.stretch_mode;
  const bool combine = use_src && mode != 3;  // COLORONCOLOR drops pixels
  std::vector<Span> cols, rows;
  if (use_src) {
    cols = MapAxis(rq.dest.width(), rq.source_rect.x(), rq.source_rect.width(), rq.source->width(), rq.flip_x, combine);
    rows = MapAxis(rq.dest.height(), rq.source_rect.y(), rq.source_rect.height(), rq.source->height(), rq.flip_y,
                   combine);
  }

  std::vector<QRgb> fetched;  // one source row, the span the rectangle needs
  std::vector<QRgb> svals;    // source value per destination pixel of the row
  std::vector<QRgb> acc;
  for (const QRect& r : area) {
    const int x0 = r.left(), x1 = r.right() + 1;
    // The source columns this rectangle reads.
    int sx_lo = 0, sx_hi = 0;
    if (use_src) {
      sx_lo = INT32_MAX;
      sx_hi = INT32_MIN;
      for (int x = x0; x < x1; ++x) {
        // The spans count from the whole destination rectangle, not from the clipped piece r.
        const Span& c = cols[static_cast<size_t>(x - rq.dest.left())];
        if (!c.valid) continue;
        sx_lo = std::min(sx_lo, c.lo);
        sx_hi = std::max(sx_hi, c.hi);
      }
      if (sx_lo >= sx_hi) continue;
      fetched.resize(static_cast<size_t>(sx_hi - sx_lo));
      svals.resize(static_cast<size_t>(x1 - x0));
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
      if (use_src) {
        const Span& rs = rows[static_cast<size_t>(y - rq.dest.top())];
        if (!rs.valid) continue;
        for (int sy = rs.lo; sy < rs.hi; ++sy) {
          // Only columns sx_lo to sx_hi are read, so indexes into fetched are source columns less
          // sx_lo.
          rq.source->FetchRow(sy, sx_lo, sx_hi - sx_lo, fetched.data());
          for (int x = x0; x < x1; ++x) {
            const Span& c = cols[static_cast<size_t>(x - rq.dest.left())];
            if (!c.valid) continue;
            QRgb v = CombineSpan(fetched.data(), c.lo - sx_lo, c.hi - sx_lo, mode);
            QRgb& out = svals[static_cast<size_t>(x - x0)];
            // The first row of a span overwrites what the previous destination row left in svals;
            // later rows are merged into it.
            if (sy == rs.lo) {
              out = v;
            } else if (mode == 1) {
              out &= v;
            } else if (mode == 2) {
              out |= v;
            } else {
              // Running average over the rows of the span.
              const int k = sy - rs.lo + 1;
              // Keeps the mean of the k rows seen so far: 10, 20 and 30 give 10, then 15, then (15
              // * 2 + 30) / 3 = 20. Fractions are dropped at each step.
              out = qRgb((qRed(out) * (k - 1) + qRed(v)) / k, (qGreen(out) * (k - 1) + qGreen(v)) / k,
                         (qBlue(out) * (k - 1) + qBlue(v)) / k);
            }
          }
        }
      }
      auto* line = reinterpret_cast<QRgb*>(dest->scanLine(y));
      for (int x = x0; x < x1; ++x) {
        uint32_t s = 0;
        if (use_src) {
          // An invalid column got no value in svals for this row, so it must be skipped before the
          // read.
          if (!cols[static_cast<size_t>(x - rq.dest.left())].valid) continue;
          s = svals[static_cast<size_t>(x - x0)];
        }
        uint32_t p = 0;
        if (use_pat) {
          if (rq.pattern->kind == PatternSource::kSolid) {
            p = rq.pattern->solid;
          } else {
            const QImage& t = rq.pattern->tile;
            int tx = (x - rq.pattern->org_x) % t.width();
            int ty = (y - rq.pattern->org_y) % t.height();
            // The C++ remainder keeps the sign of its left side: 3 pixels left of the origin of an
            // 8-wide tile gives -3, which becomes column 5.
            if (tx < 0) tx += t.width();
            if (ty < 0) ty += t.height();
            p = reinterpret_cast<const QRgb*>(t.constScanLine(ty))[tx];
            if (qAlpha(p) == 0) continue;  // transparent hatch background
          }
        }
        line[x] = ApplyRop3(rq.rop, p, s, line[x]);
      }
    }
  }
}

}  // namespace tebin::gdi::internal
