// Shared vocabulary of the image codec tests: fixture files, the expected
// pixels ImageMagick wrote beside them, and pixel access to packed DIBs.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rastermap/image/palette.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {

inline std::string ImageFixture(const std::string& name) {
  return std::string(TEBIN_SOURCE_DIR) + "/tests/fixtures/images/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Pixels as 0xRRGGBB, top row first.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a .pixels file: "width height", then one line of RRGGBB per row.
inline RgbImage LoadExpectedPixels(const std::string& path) {
  RgbImage image;
  std::ifstream in(path);
  in >> image.width >> image.height;
  std::string hex;
  while (in >> hex) image.pixels.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
  return image;
}

// The header of a DIB; a default one (bit count 0) when it does not decode.
inline BitmapInfoHeader HeaderOf(const PackedDib& dib) {
  BitmapInfoHeader h;
  DecodeInfoHeader(dib.data(), dib.size(), &h);
  return h;
}

// The colour of pixel (x, y), y counted from the top, of a DIB of 1, 4, 8,
// 24 or 32 bits per pixel.
inline uint32_t DibPixel(const PackedDib& dib, int x, int y) {
  DibLayout layout;
  if (!InspectDib(dib, &layout)) return 0xFFFFFFFF;
  const uint8_t* row =
      dib.data() + layout.bits_offset + static_cast<size_t>(layout.header.height - 1 - y) * layout.stride;
  uint32_t index = 0;
  switch (layout.header.bit_count) {
    case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: index = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4); break;
    case 8: index = row[x]; break;
    case 24:
      return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    case 32:
      return (uint32_t{row[4 * x + 2]} << 16) | (uint32_t{row[4 * x + 1]} << 8) | row[4 * x];
    default: return 0xFFFFFFFF;
  }
  if (index >= layout.colors) return 0xFF000000 | index;  // an index without a colour
  const PaletteEntry c = DibColor(dib, layout, index);
  return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

inline RgbImage DibToRgb(const PackedDib& dib) {
  RgbImage image;
  DibLayout layout;
  if (!InspectDib(dib, &layout)) return image;
  image.width = layout.header.width;
  image.height = layout.header.height;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(DibPixel(dib, x, y));
  }
  return image;
}

// Compares two images and names the first differing pixel.
inline ::testing::AssertionResult SameImage(const RgbImage& expected, const RgbImage& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height
                                         << ", expected " << expected.width << "x"
                                         << expected.height;
  }
  if (expected.pixels.size() != static_cast<size_t>(expected.width) * expected.height) {
    return ::testing::AssertionFailure() << "expected pixel table is incomplete";
  }
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.at(x, y) != actual.at(x, y)) {
        std::ostringstream s;
        s << std::hex << "pixel (" << std::dec << x << "," << y << ") is " << std::hex
          << actual.at(x, y) << ", expected " << expected.at(x, y);
        return ::testing::AssertionFailure() << s.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A DIB of the given depth whose pixels are set by index (or colour for 24
// bits) from a callback.
template <typename F>
PackedDib MakeDib(int width, int height, int bits, uint32_t colors, F pixel) {
  BitmapInfoHeader h;
  h.width = width;
  h.height = height;
  h.bit_count = static_cast<uint16_t>(bits);
  h.clr_used = colors;
  DibLayout layout;
  if (!ComputeDibLayout(h, &layout)) return {};
  layout.header.size_image = static_cast<uint32_t>(layout.bits_size);
  PackedDib dib = AllocateDib(layout);
  for (uint32_t i = 0; i < layout.colors; ++i) {
    SetDibColor(&dib, layout, i, static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i),
                static_cast<uint8_t>(i * 11 + 5));
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.data() + layout.bits_offset + static_cast<size_t>(height - 1 - y) * layout.stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      switch (bits) {
        case 1: if (v & 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((x & 1) ? (v & 0xF) : ((v & 0xF) << 4)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        default:
          row[3 * x] = v & 0xFF;
          row[3 * x + 1] = (v >> 8) & 0xFF;
          row[3 * x + 2] = (v >> 16) & 0xFF;
      }
    }
  }
  return dib;
}

}  // namespace tebin::testing
