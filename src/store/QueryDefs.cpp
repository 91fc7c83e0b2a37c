#include "store/QueryDefs.h"

#include "config/Cfg2.h"
#include "store/BitArray.h"

namespace store {

TQueryDefinitions::TQueryDefinitions(Cfg2::TSectionedConfigFile& options) : options_(options) {}
std::vector<std::string> TQueryDefinitions::Names() const {
  return {};
}
std::string TQueryDefinitions::CurrentSection() const {
  return "qryDEFAULT";
}
void TQueryDefinitions::SetCurrentSection(std::string_view) {}
std::string TQueryDefinitions::SectionOf(std::string_view name) {
  return std::string(kQueryPrefix) + std::string(name);
}
std::string TQueryDefinitions::ScratchSection() {
  return SectionOf(kQueryScratchName);
}
std::string TQueryDefinitions::NameOf(std::string_view section) {
  return section.size() > 3 ? std::string(section.substr(3)) : std::string();
}
std::string TQueryDefinitions::FindName(std::string_view) const {
  return {};
}
TQueryTree TQueryDefinitions::Load(std::string&) {
  return {};
}
void TQueryDefinitions::Save(std::string_view, TQueryTree&) {}
TQueryNameCheck TQueryDefinitions::CheckName(std::string_view) const {
  return TQueryNameCheck::Refused;
}
std::string TQueryDefinitions::SaveAs(std::string_view name, TQueryTree&) {
  return SectionOf(name);
}
bool TQueryDefinitions::Delete(std::string_view) {
  return false;
}
bool TQueryDefinitions::Preference(std::string_view) const {
  return true;
}
void TQueryDefinitions::SetPreference(std::string_view, bool) {}

int32_t RunSearch(const TQueryTree&, const TQueryContext&, const std::vector<int32_t>&,
                  TMemBitArray&, const TSearchPass&) {
  return 0;
}

}  // namespace store
