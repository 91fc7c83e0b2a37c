#pragma once
// A fixed five-page document that exercises every drawing operation a report
// uses: every face with the characters PDF text escapes and WinAnsi holds
// outside ASCII, paragraphs, a bullet list broken onto a second page by its
// callback, every kind of aligned and turned text, every shape, pictures, and
// a landscape page. vantora-cli testpage draws it; tests compare devices on it.

#include <string>
#include <vector>

#include "render/BasePrinter.h"

namespace render {

// Draws the whole document on `device`, from BeginDoc to EndDoc (the device's
// output names must be set). `paperSize` 0 is Letter, 1 A4. Each picture of
// `images` is placed twice on page 4, beside a file that does not exist.
void DrawTestDocument(TBasePrinter& device, uint8_t paperSize,
                      const std::vector<std::string>& images);

}  // namespace render
