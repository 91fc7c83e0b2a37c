#include "render/PageCell.h"

#include <algorithm>

namespace render {

TPageCell PageCellRect(int32_t left, int32_t top, int32_t columns, int32_t rows, bool columnMajor,
                       int32_t index, int32_t height, int32_t width) {
  // A zero layout would divide by zero; a negative index would land off the sheet.
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  index = std::max(index, 0);
  const int32_t cellWidth = (width - left) / columns;
  const int32_t cellHeight = (height - top) / rows;
  int32_t column = 0;
  int32_t row = 0;
  if (columnMajor) {
    row = index % rows;
    column = (index / rows) % columns;
  } else {
    column = index % columns;
    row = (index / columns) % rows;
  }
  return TPageCell{left + column * cellWidth, top + row * cellHeight, cellWidth, cellHeight};
}

}  // namespace render
