#pragma once
// The pages a screen device recorded: one picture per page with the
// orientation it was drawn in, replayed by the preview and the printing window.

#include <QPicture>
#include <QRectF>
#include <cstdint>
#include <vector>

class QPainter;

namespace render {

struct TMetaPage {
  QPicture Metafile;
  uint8_t Orientation = 0;  // 0 portrait, 1 landscape
};

class TMetaPageList {
 public:
  void Add(QPicture metafile, uint8_t orientation);
  int Count() const { return static_cast<int>(pages_.size()); }
  // 0-based; std::out_of_range past the end.
  const TMetaPage& Get(int index) const;
  void Clear() { pages_.clear(); }

 private:
  std::vector<TMetaPage> pages_;
};

// Draws a recorded page stretched over `target` (in the painter's current
// coordinates). QPicture itself rescales by the ratio of the target device's
// resolution to its own; that is undone here, so the page fills `target` on a
// screen, an image or a printer alike.
void PlayPage(QPainter& painter, const TMetaPage& page, const QRectF& target);

}  // namespace render
