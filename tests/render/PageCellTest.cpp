/*
 * Table-driven checks of PageCellRect. It places page number index in a columns by rows grid over
 * the area from left and top to the sheet's width and height. It returns the cell as x, y, width
 * and height, filling row by row or, when columnMajor is set, column by column.
 */
#include "render/PageCell.h"

#include <gtest/gtest.h>

namespace render {
namespace {

struct TCellCase {
  const char* what;
  int32_t left, top, columns, rows;
  bool columnMajor;
  int32_t index, height, width;
  TPageCell expected;
};

TEST(PageCellRect, PlacesPagesOnTheSheet) {
  // Traced through the truncation row: a usable width of 105-5=100 divided by 3 gives cells of 33.
  // Index 8 in row-major order is row 2, column 2, so x = 5+2*33 = 71 and y = 7+2*33 = 73. An
  // index past columns*rows starts again at the top left, as page 5 of a 2x2 grid shows. Zero
  // columns and rows give a single cell.
  const TCellCase cases[] = {
      {"one up fills the usable area", 10, 20, 1, 1, false, 0, 1020, 810, {10, 20, 800, 1000}},
      {"one up: every page on its own sheet",
       10,
       20,
       1,
       1,
       false,
       7,
       1020,
       810,
       {10, 20, 800, 1000}},
      {"2x2 row-major: page 2 right of page 1",
       0,
       0,
       2,
       2,
       false,
       1,
       1000,
       800,
       {400, 0, 400, 500}},
      {"2x2 row-major: page 3 below page 1", 0, 0, 2, 2, false, 2, 1000, 800, {0, 500, 400, 500}},
      {"2x2 column-major: page 2 below page 1", 0, 0, 2, 2, true, 1, 1000, 800, {0, 500, 400, 500}},
      {"2x2 column-major: page 3 right of page 1",
       0,
       0,
       2,
       2,
       true,
       2,
       1000,
       800,
       {400, 0, 400, 500}},
      {"2x2: page 5 starts sheet 2 top left", 0, 0, 2, 2, false, 4, 1000, 800, {0, 0, 400, 500}},
      {"2x2 column-major: page 5 starts sheet 2", 0, 0, 2, 2, true, 4, 1000, 800, {0, 0, 400, 500}},
      {"cells divide with truncation after the offset",
       5,
       7,
       3,
       3,
       false,
       8,
       107,
       105,
       {71, 73, 33, 33}},
      {"2x3 column-major walks the rows first",
       0,
       0,
       2,
       3,
       true,
       4,
       900,
       600,
       {300, 300, 300, 300}},
      {"4x4 last cell", 0, 0, 4, 4, false, 15, 400, 400, {300, 300, 100, 100}},
      {"no columns counts as one", 0, 0, 0, 0, false, 3, 50, 40, {0, 0, 40, 50}},
  };
  for (const TCellCase& c : cases) {
    EXPECT_EQ(
        PageCellRect(c.left, c.top, c.columns, c.rows, c.columnMajor, c.index, c.height, c.width),
        c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace render
