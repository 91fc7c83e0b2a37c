#include "store/QueryCond.h"

namespace store {

int32_t FieldTypeOf(int32_t) {
  return 0;
}
int32_t OperatorMask(int32_t) {
  return 0;
}
bool OperatorOffered(int32_t, int32_t) {
  return false;
}
std::vector<int32_t> OfferedOperators(int32_t) {
  return {};
}
int32_t FirstOfferedOperator(int32_t) {
  return 0;
}

TRange::TRange(int kind) {
  SetKind(kind);
}
void TRange::SetKind(int kind) {
  kind_ = kind;
  values_.assign(static_cast<std::size_t>(2 * CountOf(kind)), 0);
}
int TRange::Count() const {
  return CountOf(kind_);
}
int TRange::CountOf(int) {
  return 1;
}
int32_t TRange::Low(int) const {
  return 0;
}
void TRange::SetLow(int, int32_t) {}
int32_t TRange::High(int) const {
  return 0;
}
void TRange::SetHigh(int, int32_t) {}
bool TRange::InNatural(int) const {
  return false;
}
bool TRange::InAdapted(int) const {
  return false;
}
std::vector<int> TRange::Natural() const {
  return {};
}
std::vector<int> TRange::Adapted() const {
  return {};
}
void TRange::SetNatural(const std::vector<int>&) {}
void TRange::SetAdapted(const std::vector<int>&) {}
std::string TRange::ToText() const {
  return {};
}
void TRange::FromText(std::string_view) {}

TCondition::TCondition() = default;
TCondition TCondition::Group(int32_t op) {
  TCondition c;
  c.Operator = op;
  c.FieldType = kQueryGroup;
  return c;
}
TCondition TCondition::OnField(int32_t field) {
  TCondition c;
  c.IsCondition = 1;
  c.SetField(field);
  return c;
}
void TCondition::SetField(int32_t index) {
  Field = index;
}
void TCondition::Assign(const TCondition& other) {
  *this = other;
}
std::string TCondition::ToText() const {
  return {};
}
void TCondition::FromText(std::string_view) {}
int32_t TCondition::IntValue() const {
  return 0;
}
int32_t TCondition::DateValue(std::string_view) const {
  return 0;
}

std::string StoredDateText(int32_t) {
  return {};
}
bool SetHasDiscCounts(int) {
  return false;
}
bool SetHasValuesTotals(int) {
  return false;
}
bool EvaluateCondition(const TCondition&, const TRecImage&, const TQueryContext&) {
  return false;
}

}  // namespace store
