#pragma once
// The product's icon: a tall strip of stacked pages (the long image) on a blue tile, with a
// vane-shaped arrow pointing down the strip. Drawn, not painted: one drawing serves every size.

#include <QColor>
#include <QImage>

namespace tessvane::tools {

// The product colours.
inline const QColor PRODUCT_BLUE{0x34, 0x7f, 0xe6};
inline const QColor PRODUCT_DARK{0x24, 0x34, 0x49};
inline const QColor PRODUCT_LIGHT{0xee, 0xf3, 0xf8};

// The icon at `size` x `size` pixels, ARGB32 premultiplied, transparent outside the tile.
// Below 32 pixels the page lines are left out, which would only blur at that size.
QImage draw_product_icon(int size);

} // namespace tessvane::tools
