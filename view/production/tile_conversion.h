// The tile conversion mode of the map maker: a right click converts the
// image of the map under the mouse between the tile format and BMP, and
// turning the mode on or off sorts the tool's tile folder by suffix.
#pragma once

#include <functional>
#include <string>

namespace tebin {

class CTebinMap;
class Env;

// Copies every "*.gif" of `folder` whose name ends in "_<suffix>" into the
// subfolder <suffix> (made when missing), through `env` (the real file
// system when null); each copy replaces its target whole. Result: the files
// copied.
int SortTileFolder(const std::string& folder, Env* env = nullptr);

// Converts the image of map `i` (below the set folder's "cartine/"): a
// non-tile image becomes a ".teb" tile, a tile becomes a ".bmp"; `ask` gets
// "Creazione di <name>?" and returns whether to go on. On success the map's
// entry takes the new name. False when nothing was written (the map's error
// text says why, unless the user declined).
bool ConvertMapTile(CTebinMap* map, int i, const std::function<bool(const std::string&)>& ask);

}  // namespace tebin
