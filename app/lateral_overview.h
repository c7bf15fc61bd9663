// The lateral bar's overview: the whole map set of a view's document, drawn
// once per document into a 93 x 94 picture, with the scale and the map
// point of its top-left corner that place the view's cross on it.
#pragma once

namespace tebin {

class CKestrinView;
struct OverviewInfo;

inline constexpr int kOverviewWidth = 93;
inline constexpr int kOverviewHeight = 94;

// Where the overview of a set of `set_width` x `set_height` map units lies:
// the scale (map units per 10000 picture pixels) that fits the set's longer
// side into the picture, and the size the set takes in it.
OverviewInfo OverviewPlace(double set_width, double set_height);

// Draws the document's overview picture when it has none yet and hands it
// to the lateral bar. Nothing for a view without its map set.
void BuildOverview(CKestrinView* view);
// The overview, the cross and the scale of `view` in the lateral bar (a bar
// made after the view was activated).
void ShowViewOnLateralBar(CKestrinView* view);

}  // namespace tebin
