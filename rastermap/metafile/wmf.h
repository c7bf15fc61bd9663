// Windows metafile reader: plays a metafile file, plain or with a placeable
// header, into a device context of our own and renders it into a bitmap of
// the size the caller asks for. It is the image loader's last resort.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tebin/core/env.h"
#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

namespace tebin {

// A standard metafile held in memory: the 18-byte header and the records
// (no placeable header). Made only by Parse, which checks the header against
// the bytes it is given.
//
// Metafile header (little-endian):
//   0 uint16 type (1 memory, 2 disk)   2 uint16 header size in words (9)
//   4 uint16 version                    6 uint32 size of the metafile in words
//  10 uint16 number of objects         12 uint32 largest record in words
//  16 uint16 not used
// Record: uint32 size in words (6 bytes of head included), uint16 function,
// then the parameters as 16-bit words, in the reverse order of the drawing
// call's arguments unless the record says otherwise.
class Metafile {
 public:
  static constexpr size_t kHeaderSize = 18;  // 9 words
  static constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
  static constexpr size_t kPlaceableHeaderSize = 22;

  // Nothing when the header is short, not a metafile header, or its size in
  // words asks for more bytes than given. Bytes past that size are ignored;
  // every record is checked again while playing.
  static std::optional<Metafile> Parse(std::string bytes);

  uint16_t object_count() const { return object_count_; }
  uint32_t size_in_words() const { return size_words_; }
  // The records: the bytes after the header up to the header's size.
  const char* records() const { return bytes_.data() + header_size_; }
  size_t records_size() const { return records_size_; }

 private:
  std::string bytes_;
  size_t header_size_ = kHeaderSize;
  size_t records_size_ = 0;
  uint16_t object_count_ = 0;
  uint32_t size_words_ = 0;
};

// The object table of one playback: slots of pens, brushes, fonts, palettes
// and regions that records create, select and delete by index.
class MetafileObjectTable;

// One record handed to the playback callback.
struct MetafileRecord {
  uint16_t function = 0;
  const char* params = nullptr;  // the parameter words
  size_t params_size = 0;        // in bytes
};

// Plays one record into the context with the object table. Returns 1 to go
// on, 0 when the record is damaged (a parameter or count reaching past the
// record), which ends the playback as failed. Unknown records are skipped.
int PlayMetafileRecordProc(gdi::DeviceContext* dc, MetafileObjectTable* table, const MetafileRecord& record);

class CWmf {
 public:
  // `env` must outlive the reader; it reads the files.
  explicit CWmf(Env* env = Env::Default());
  ~CWmf();

  // A bitmap of width x height (white, the metafile drawn over it as if on
  // an 800 x 800 logical area unless the metafile sets its own window), and
  // through `palette` (required) a new palette of the system palette's
  // entries, none on a true-colour display. Null on any failure.
  gdi::Bitmap RenderToBitmap(const std::string& path, gdi::Palette* palette, int width, int height);
  // Plays every record into dc; true when every record played.
  bool PlayFile(gdi::DeviceContext* dc, const std::string& path);
  bool Play(gdi::DeviceContext* dc, const Metafile& metafile);
  // The metafile of a file, placeable or plain; nothing when it cannot be
  // read or is not a metafile.
  std::optional<Metafile> OpenFile(const std::string& path);
  // The metafile that follows the 22-byte placeable header of an open file.
  std::optional<Metafile> ReadPlaceable(FileHandle* file);

 private:
  Env* env_;
  int planes_;
  int bits_pixel_;
};

}  // namespace tebin
