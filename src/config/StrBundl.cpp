/*
 * Holds message texts as an indexed list of lines read from a file. The locale bundle swaps in a
 * new list for each language code by appending the code to a base path.
 */
#include "config/StrBundl.h"

#include <stdexcept>

#include "config/CfgText.h"
#include "platform/PathResolver.h"

TSLIndexedStringBundle::TSLIndexedStringBundle(const std::string& fileName)
    : lines_(CfgText::ReadLines(fileName)) {}

std::string TSLIndexedStringBundle::Get(int index) const {
  // A negative or past-the-end index throws std::out_of_range, naming the index and the count.
  if (index < 0 || static_cast<std::size_t>(index) >= lines_.size()) {
    throw std::out_of_range("no text " + std::to_string(index) + " (the bundle has " +
                            std::to_string(lines_.size()) + ")");
  }
  return lines_[static_cast<std::size_t>(index)];
}

void TSLIndexedStringBundle::Put(int index, std::string_view text) {
  if (index < 0) throw std::out_of_range("no text " + std::to_string(index));
  const auto at = static_cast<std::size_t>(index);
  // Writing past the end grows the list and fills the gap with empty strings; e.g. Put(5) on 3
  // lines leaves 6.
  if (lines_.size() <= at) lines_.resize(at + 1);
  lines_[at] = std::string(text);
}

int TSLIndexedStringBundle::Count() const {
  return static_cast<int>(lines_.size());
}

// Starts with a bundle built from an empty name, so bundle_ is never null.
TLocaleIndexedStringBundle::TLocaleIndexedStringBundle(std::string basePath)
    : basePath_(std::move(basePath)), bundle_(std::make_unique<TSLIndexedStringBundle>("")) {}

bool TLocaleIndexedStringBundle::SetLanguage(std::string_view code) {
  // The previous texts are replaced even when the new file yields no lines; the result reports
  // whether any lines were read.
  bundle_ = std::make_unique<TSLIndexedStringBundle>(
      platform::ResolvePath("", basePath_ + "." + std::string(code)));
  return bundle_->Count() > 0;
}

std::string TLocaleIndexedStringBundle::Get(int index) const {
  return bundle_->Get(index);
}
void TLocaleIndexedStringBundle::Put(int index, std::string_view text) {
  bundle_->Put(index, text);
}
int TLocaleIndexedStringBundle::Count() const {
  return bundle_->Count();
}
