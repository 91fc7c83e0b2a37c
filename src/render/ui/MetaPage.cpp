#include "render/ui/MetaPage.h"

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

}  // namespace render
