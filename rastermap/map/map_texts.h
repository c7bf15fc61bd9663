// The messages of the map-set writers, in the interface's language (with
// CannotWriteFileText of foundation/util/file_texts.h). Where no string table
// is loaded (build tools, engine tests) the Italian text stands.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/util/file_texts.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/path_text.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {

// A tile or picture of the map that could not be written.
inline std::string CannotWriteImageText(std::string_view path) {
  return FillPlaceholders(LoadResString(res::kStrCannotWriteMapImage, "IMPOSSIBILE SCRIVERE IL FILE \"%s\""),
                          {PathForText(path)});
}

// A map image that is there but cannot be read, named with what its file
// should be by its extension: the readers tried one after the other, and the
// last one's words ("This is not a gif file" for a bitmap) would mislead.
inline std::string UnreadableImageText(std::string_view path) {
  std::string ext = FileExtension(path);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Kind {
    const char* ext;
    uint32_t id;
    const char* italian;
  };
  static constexpr Kind kKinds[] = {
      {"bmp", res::kStrNotABitmap, "il file non \xE8 una bitmap valida."},
      {"dib", res::kStrNotABitmap, "il file non \xE8 una bitmap valida."},
      {"gif", res::kStrNotAGifImage, "il file non \xE8 un'immagine GIF valida."},
      {"tif", res::kStrNotATiffImage, "il file non \xE8 un'immagine TIFF valida."},
      {"tiff", res::kStrNotATiffImage, "il file non \xE8 un'immagine TIFF valida."},
      {"wmf", res::kStrNotAMetafile, "il file non \xE8 un metafile valido."},
      {"emf", res::kStrNotAMetafile, "il file non \xE8 un metafile valido."},
      {"teb", res::kStrNotAMapTile, "il file non \xE8 una tessera di mappa valida."},
      {"tvc", res::kStrNotAVectorTile, "il file non \xE8 una tessera vettoriale valida."},
  };
  uint32_t id = res::kStrNotAnImage;
  const char* italian = "il file non \xE8 un'immagine leggibile.";
  for (const Kind& k : kKinds)
    if (ext == k.ext) id = k.id, italian = k.italian;
  return FillPlaceholders(LoadResString(res::kStrMapImageUnreadable, "Impossibile leggere la mappa \"%s\": %s"),
                          {PathForText(path), LoadResString(id, italian)});
}

// A set whose areas list more maps than a set may hold.
inline std::string TooManyMapsText(std::string_view path) {
  return FillPlaceholders(LoadResString(res::kStrTooManyMaps, "Troppe mappe nell'insieme \"%s\""), {PathForText(path)});
}

// A file of the set that is not there, named.
inline std::string FileNotFoundText(std::string_view path) {
  return LoadResString(res::kStrFileNotFound, "File non trovato!") + "\n" + PathForText(path);
}

// A disk failure in the middle of a change of the map set.
inline std::string DiskProblemText() {
  return LoadResString(res::kStrMapDiskProblem, "Impossibile continuare l'operazione:problemi di lettura/scrittura su disco");
}

}  // namespace tebin
