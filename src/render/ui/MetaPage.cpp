/*
 * Keeps recorded pages in order and replays one into a rectangle. Get rejects indexes outside
 * 0..Count()-1, and PlayPage maps the picture's bounding box onto the target through the painter's
 * transform.
 */
#include "render/ui/MetaPage.h"

#include <QPaintDevice>
#include <QPainter>
#include <stdexcept>
#include <utility>

namespace render {

void TMetaPageList::Add(QPicture metafile, uint8_t orientation) {
  pages_.push_back(TMetaPage{std::move(metafile), orientation});
}

const TMetaPage& TMetaPageList::Get(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("no recorded page " + std::to_string(index));
  return pages_[static_cast<size_t>(index)];
}

void PlayPage(QPainter& painter, const TMetaPage& page, const QRectF& target) {
  const QRect source = page.Metafile.boundingRect();
  // Nothing is drawn for an empty picture, an empty target, or a device without a resolution.
  if (source.isEmpty() || target.isEmpty()) return;
  const QPaintDevice* device = painter.device();
  const double deviceDpiX = device != nullptr ? device->logicalDpiX() : 0;
  const double deviceDpiY = device != nullptr ? device->logicalDpiY() : 0;
  if (deviceDpiX <= 0 || deviceDpiY <= 0) return;
  painter.save();
  painter.translate(target.topLeft());
  // Example: a picture 400 wide at 96 dpi, drawn into an 800-wide target on a 600 dpi printer,
  // gives 800/400*96/600 = 0.32. The picture's own 600/96 rescale then brings this back to 2.
  painter.scale(target.width() / source.width() * page.Metafile.logicalDpiX() / deviceDpiX,
                target.height() / source.height() * page.Metafile.logicalDpiY() / deviceDpiY);
  // Recorded pages start at the origin.
  painter.drawPicture(0, 0, page.Metafile);
  painter.restore();
}

}  // namespace render
