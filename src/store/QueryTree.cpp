#include "store/QueryTree.h"

namespace store {

TQueryTree::TQueryTree() {}
void TQueryTree::SetCondition(int, const TCondition&) {}
int TQueryTree::Parent(int) const {
  return -1;
}
std::vector<int> TQueryTree::Children(int) const {
  return {};
}
int TQueryTree::SubtreeEnd(int index) const {
  return index + 1;
}
int TQueryTree::NewCondition(int) {
  return -1;
}
int TQueryTree::NewGroup(int) {
  return -1;
}
TDeleteCheck TQueryTree::CheckDelete(int) const {
  return TDeleteCheck::RefusedRoot;
}
void TQueryTree::Delete(int) {}
bool TQueryTree::CanToggleDisabled(int) const {
  return false;
}
void TQueryTree::ToggleDisabled(int) {}
bool TQueryTree::CanMove(int, int) const {
  return false;
}
int TQueryTree::Move(int, int) {
  return -1;
}
bool TQueryTree::Evaluate(const TRecImage&, const TQueryContext&) const {
  return false;
}
std::vector<std::string> TQueryTree::ToLines() const {
  return {};
}
TQueryTree TQueryTree::FromLines(const std::vector<std::string>&) {
  return {};
}
TQueryTree TQueryTree::Parse(const std::vector<std::string>&, std::vector<TQueryProblem>&) {
  return {};
}
std::string TQueryTree::DisplayLine(int, const TQueryTexts&) const {
  return {};
}

}  // namespace store
