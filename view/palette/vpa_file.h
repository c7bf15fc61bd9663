// Palette files (".vpa"): a text file of the 256 colours of a map set's
// palette, eight to a line:
//
//   [Palette]
//   Colors = 0,0,0.128,0,0.0,128,0.128,128,0.0,0,128.128,0,128.0,128,128.192,192,192
//   ... 32 lines "Colors = " in all, entries 8n to 8n + 7 on line n + 2
//
// Each entry is red,green,blue in decimal; the first seven of a line end
// with "." and the eighth with the line end (CRLF).
#pragma once

#include <string>

#include "rastermap/image/palette.h"

namespace tebin {

class Env;

// Writes the first 256 entries (missing ones as black). 1, or 0 when the
// file cannot be written (the old file is then untouched).
int WritePaletteFile(const Palette& palette, const std::string& path, Env* env = nullptr);

// Reads a palette file into *palette (256 entries, flags 0). The first line
// is skipped whatever it holds; each of the next 32 lines gives its eight
// entries from "Colors", "=" and eight triples; each number keeps its low 8
// bits. Every entry is defined: what a short or malformed line does not give
// stays black. 1, or 0 (palette unchanged) when the file cannot be read or
// is too large to be a palette file.
int ReadPaletteFile(Palette* palette, const std::string& path, Env* env = nullptr);

}  // namespace tebin
