/*
 * Implements the name registries as a vector kept sorted by case-insensitive ANSI comparison. Each
 * lookup, insert and removal starts from a binary search in Lower, then checks for an exact match.
 */
#include "config/Registry.h"

#include <algorithm>

#include "platform/CodePage.h"

namespace {

int Compare(std::string_view a, std::string_view b) {
  return platform::TCodePage::Ansi().CompareText(a, b);
}

}  // namespace

// Returns the first entry not less than name, or end; callers must still test it for equality.
std::vector<TNameRegistry::TEntry>::const_iterator TNameRegistry::Lower(
    std::string_view name) const {
  return std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const TEntry& e, std::string_view n) { return Compare(e.Name, n) < 0; });
}

int TNameRegistry::Register(std::string_view name, std::shared_ptr<TRegistryObject> object) {
  auto at = Lower(name);
  if (at != entries_.end() && Compare(at->Name, name) == 0) {
    throw ERegistryError("Object " + std::string(name) + " already in object registry");
  }
  // The index is taken before the insert, which may invalidate at; it is the new entry's position,
  // e.g. 2 when two names sort before it.
  const auto index = at - entries_.begin();
  entries_.insert(at, TEntry{std::string(name), std::move(object)});
  return static_cast<int>(index);
}

TRegistryObject* TNameRegistry::Find(std::string_view name) const {
  return FindShared(name).get();
}

std::shared_ptr<TRegistryObject> TNameRegistry::FindShared(std::string_view name) const {
  auto at = Lower(name);
  if (at != entries_.end() && Compare(at->Name, name) == 0) return at->Object;
  return nullptr;
}

// An absent name is ignored.
void TNameRegistry::Remove(std::string_view name) {
  auto at = Lower(name);
  if (at != entries_.end() && Compare(at->Name, name) == 0) entries_.erase(at);
}

int TContext::Replace(std::string_view name, std::shared_ptr<TRegistryObject> object) {
  // Removing first means Replace never throws for an existing name.
  Remove(name);
  return Register(name, std::move(object));
}
