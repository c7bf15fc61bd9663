// CDib: the image utility of the program. It reads and writes the bitmap
// files ("BM" Windows bitmaps and the program's own "RM" and "PM" formats,
// optionally run-length coded), loads any supported image by trying the
// readers in a fixed order, builds palettes and small DIBs, remaps pixel
// indexes and prepares transparent pictures. Drawing (bitmaps for the
// screen, stretching pictures, screen capture) is CDibDraw's, in the drawing
// layer.
//
// A failing call returns an empty DIB (or 0, or false) and leaves its code
// and text in the object; it shows nothing itself. Callers create one on the
// stack or keep one as a member; an object is used by one thread.
//
// File header shared by BM, RM and PM files (14 bytes, little-endian):
//   0 magic "BM" / "RM" / "PM"       2 size of the equivalent BM file (u32)
//   6 0 (u16)   8 0 (u16)           10 offset of the pixels in a BM file (u32)
// BM: the 40-byte BitmapInfoHeader, the colour table and the rows, plain.
// RM: a 40-byte header (fields of BitmapInfoHeader in another order, see
//     dib.cc), then table and rows as one stream, plain or run-length coded.
// PM: a 28-byte header, then table and rows as one run-length-coded stream.
#pragma once

#include <cstdint>
#include <string>

#include "rastermap/image/palette.h"
#include "rastermap/image/picture.h"
#include "rastermap/image/run_length.h"

namespace tebin {

class Env;
class FileHandle;
class ByteSource;

// Depth of the display the pattern DIBs are made for: every screen the
// program draws on is treated as true colour.
constexpr int kDisplayBitsPerPixel = 24;

class CDib {
 public:
  // Error codes (LastError()).
  static constexpr int kNoError = 0;
  static constexpr int kFileNotFound = -1;
  static constexpr int kReadWriteError = -2;
  static constexpr int kFormatError = -3;  // not a format this reader knows
  static constexpr int kNoMemory = -4;
  static constexpr int kConvertError = -5;

  // File types of WriteDibFile, WriteBitmap16 and SaveDib.
  enum FileType { kBm = 0, kRmPlain = 1, kRmCoded = 2, kPm = 3, kGif = 4 };

  static constexpr size_t kFileHeaderSize = 14;
  static constexpr size_t kRmHeaderSize = 40;
  static constexpr size_t kPmHeaderSize = 28;

  // Files are read and written through `env` (the real file system when null).
  explicit CDib(Env* env = nullptr);
  CDib(const CDib&) = delete;
  CDib& operator=(const CDib&) = delete;
  virtual ~CDib() = default;

  int LastError() const { return last_error_; }
  const std::string& ErrorText() const { return error_text_; }

  // Size in pixels metafiles are rendered at by LoadImageFile.
  int render_width() const { return render_width_; }
  int render_height() const { return render_height_; }
  void SetRenderSize(int width, int height) {
    render_width_ = width;
    render_height_ = height;
  }

  // ---- Bitmap files

  // A BM, RM or PM file read from its start into a new DIB: `length` bytes
  // (0: the whole file). With `palette`, also the colour table as a palette
  // (left empty when the table is).
  PackedDib ReadDibFile(FileHandle* file, Palette* palette, uint64_t length = 0);
  // The same from a file image in memory (the bitmap pieces of vector map
  // tiles); the compression of a BM header is not checked.
  PackedDib ReadDibMemory(const uint8_t* data, size_t length, Palette* palette);

  // Writes a DIB as type 0 BM, 1 RM plain, 2 RM coded or 3 PM, replacing the
  // file only once the whole of it is written. Returns the file header's size
  // field, 0 on failure (-2).
  uint32_t WriteDibFile(const std::string& path, const PackedDib& dib, int type);
  // Writes an 8-bit DIB with 4 bits per pixel: each source colour becomes the
  // nearest of the first 16 entries of `palette` (or of the standard 16
  // colours). Types 0..3 as WriteDibFile. Returns the size field or 0.
  uint32_t WriteBitmap16(const std::string& path, const PackedDib& dib, int type,
                         const Palette* palette);
  // WriteDibFile with the texts the saving commands show: an empty DIB gives
  // "IMPOSSIBILE CONVERTIRE IL BITMAP", a failed write
  // "IMPOSSIBILE SCRIVERE IL FILE ".
  uint32_t WriteDibWithMessage(const PackedDib& dib, const std::string& path, int type);
  // Types 0..3 through WriteDibFile (result the size field), type 4 as GIF
  // (result 1); a failure sets "IMPOSSIBILE SCRIVERE IL FILE " and gives 0.
  uint32_t SaveDib(const PackedDib& dib, const std::string& path, int type);

  // The file images the writers produce; false (code and text set) when the
  // DIB cannot be written as that type.
  bool EncodeDibFile(const PackedDib& dib, int type, std::string* out);
  bool EncodeBitmap16(const PackedDib& dib, int type, const Palette* palette, std::string* out);

  // Appends the run-length code of `n` bytes; returns the coded length.
  static size_t WriteRunLength(const uint8_t* data, size_t n, std::string* out);

  // ---- Headers

  // Header of a new DIB: bit count 1 for 1 bit, 4 for 2-4, 8 for 5-8, 24
  // above; image size height x row bytes; every other field 0.
  static BitmapInfoHeader InitDibHeader(int width, int height, int bits);
  static uint32_t PaletteEntryCount(const BitmapInfoHeader& h) { return DibColorCount(h); }
  // REQUIRES: p holds kRmHeaderSize / kPmHeaderSize bytes.
  static BitmapInfoHeader FromRmHeader(const uint8_t* p, bool* coded);
  static BitmapInfoHeader FromPmHeader(const uint8_t* p);
  static void ToRmHeader(const BitmapInfoHeader& h, bool coded, std::string* dst);
  static void ToPmHeader(const BitmapInfoHeader& h, std::string* dst);

  // ---- Palettes and pixels

  // A palette of `entries` entries (0: the table's count) from the colour
  // table; entries beyond the table are 0. Empty for a damaged DIB.
  static Palette CreateDibPalette(const PackedDib& dib, int entries = 0);
  static Palette CreatePaletteFromDib(const PackedDib& dib) { return CreateDibPalette(dib, 0); }
  // The palette's entries into the colour table (as many as both hold).
  static void SetDibColors(PackedDib* dib, const Palette& palette);
  // With `entries` (256 of them), copies them into the colour table; else
  // sets entry 0 to `colour`.
  static void SetColorTable(PackedDib* dib, ColorRef colour, const PaletteEntry* entries);
  // Every byte of the pixel area, padding included, set to `value`.
  static void FillBits(PackedDib* dib, uint8_t value);
  // The pixel area of a DIB, or nullptr for a damaged one.
  static uint8_t* FindBits(PackedDib* dib);
  static const uint8_t* FindBits(const PackedDib& dib);
  // The same for a DIB that may carry a 12-byte core header (3-byte colour
  // entries); nullptr when the header or table does not fit in `size`.
  static const uint8_t* GetBits(const uint8_t* dib, size_t size);
  // An 8 x 8 DIB at `display_bits`: with a colour table (8 bits or fewer)
  // every pixel is `index`; otherwise every pixel is `colour`.
  static PackedDib CreateSolidDib(ColorRef colour, uint8_t index, const PaletteEntry* entries,
                                  int display_bits = kDisplayBitsPerPixel);
  static PackedDib CreatePatternDib(ColorRef colour, uint8_t index, const Palette* palette,
                                    int display_bits = kDisplayBitsPerPixel);
  // The 16 colours of a 16-colour display in their standard order (black,
  // dark red, dark green, ... white): WriteBitmap16's targets by default.
  static Palette StandardColors16();
  // 4-bit DIBs: each byte becomes table[low] + 16 x table[high]; 8-bit DIBs:
  // table[byte]; other depths are left alone.
  static void RemapColors(PackedDib* dib, const uint8_t table[256]);

  // ---- Loading

  // Any supported image file as a DIB: BM/RM/PM, then TIFF, then GIF, then a
  // vector map tile, then a metafile (the last two through the installed
  // ImageRenderers). Without `keep_palette` the file's palette is returned
  // through `palette`; with it the caller's palette stays as it is.
  PackedDib LoadImageFile(const std::string& path, Palette* palette, bool keep_palette);
  // A DIB of a BM, RM, PM, vector-tile or GIF file (no TIFF, no metafile).
  PackedDib LoadDibFile(const std::string& path, Palette* palette);

  // ---- Transparent pictures

  // A bitmap resource of the program as the picture's DIB (no palette).
  bool LoadPictureResource(int id, CTransparentPicture* picture);
  // A BM/RM/PM or GIF file into the picture's DIB and palette.
  bool LoadPictureFile(const std::string& path, CTransparentPicture* picture);
  bool LoadVectorPicture(const std::string& path, VectorPicture* picture);
  static void ClearVectorPicture(VectorPicture* picture) { *picture = VectorPicture{}; }
  // Builds the two mask palettes from the picture's palette (extended to 256
  // entries): an entry equal in red, green and blue to one of the `count`
  // colours turns white in mask A and black in mask B; every other entry is
  // black in mask A and keeps its colour in mask B.
  static void SetPictureTransparency(CTransparentPicture* picture, const PaletteEntry* colors,
                                     int count);
  static void SetVectorPictureTransparency(VectorPicture* picture, const PaletteEntry* colors,
                                           int count);

 protected:
  void SetError(int code, std::string text) {
    last_error_ = code;
    error_text_ = std::move(text);
  }
  void ClearError() { SetError(kNoError, {}); }
  PackedDib ReadDibSource(ByteSource* source, Palette* palette, bool check_compression);
  // The load chain up to the GIF reader; vector tiles and metafiles are the
  // callers' further steps.
  bool LoadPicture(const std::string& path, VectorPicture* picture);

 private:
  Env* env_;
  int last_error_ = kNoError;
  std::string error_text_;
  int render_width_ = 110;
  int render_height_ = 110;
};

}  // namespace tebin
