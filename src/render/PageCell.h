#pragma once
// Where a page goes when several pages share one printed sheet.

#include <cstdint>

namespace render {

struct TPageCell {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  friend bool operator==(const TPageCell&, const TPageCell&) = default;
};

// The cell of page `index` (0-based, counted over the whole run) on a sheet of
// width × height pixels whose usable area starts at (left, top), divided into
// columns × rows cells filled row by row, or column by column when
// `columnMajor`. Fewer than one column or row counts as one.
TPageCell PageCellRect(int32_t left, int32_t top, int32_t columns, int32_t rows, bool columnMajor,
                       int32_t index, int32_t height, int32_t width);

}  // namespace render
