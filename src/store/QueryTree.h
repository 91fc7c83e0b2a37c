#pragma once
// A search definition: an outline of items (level 1 the root, always a
// group; only groups have children; within a group, conditions come before
// subgroups), its editing rules, its evaluation on a record image, and its
// stored lines ("|", a tab per level below the first, the item's text form).
//
// Items are kept in outline order with their levels, as the window's outline
// shows them; indexes are positions in that order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/QueryCond.h"

namespace store {

class TCompiledQuery;

struct TQueryItem {
  int Level = 1;  // 1 for the root
  TCondition Condition;
};

// A problem of a strictly read definition: the line (counted from 1 in the
// input) and what is wrong with it.
struct TQueryProblem {
  int Line = 0;
  std::string Text;
};

// Why an item cannot be deleted, or that the user must confirm.
enum class TDeleteCheck {
  Allowed,          // a condition, or an empty group (never in a valid tree)
  AskGroup,         // a group with items: ask first ("Search" 11)
  RefusedRoot,      // "Search" 9
  RefusedOnlyChild  // "Search" 10
};

// The texts a display line is made of: field names ("DBField" 0..11),
// operator names ("Search" 23..38), "Search" 3, 4 and 22.
struct TQueryTexts {
  std::vector<std::string> FieldNames;      // 12
  std::vector<std::string> OperatorNames;   // 16
  std::string GroupPrefix = "Group:";       // "Search" 3
  std::string GroupSuffix = "(see below)";  // "Search" 4
  std::string RangeValue = "(range)";       // "Search" 22
  std::string ShortDateFormat;              // dates are shown in it
  // "Common" 29 and 28: a gender value is shown by name ("0" female, "1"
  // male); without them, as stored.
  std::string Female, Male;
};

class TQueryTree {
 public:
  // The default definition: a root group ":G013" with one condition
  // ":F000:T007:V000".
  TQueryTree();

  int Count() const { return static_cast<int>(items_.size()); }
  const TQueryItem& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // Replaces an item's condition (marks the tree changed). The root stays a
  // group; a condition cannot become a group while it has no children and
  // vice versa (IsCondition is kept). Disabled is kept too: it changes only
  // through ToggleDisabled, which keeps the items below in step.
  void SetCondition(int index, const TCondition& condition);

  // -1 for the root.
  int Parent(int index) const;
  // Direct children, in order.
  std::vector<int> Children(int index) const;
  // The index after the item's last descendant.
  int SubtreeEnd(int index) const;

  // Editing. Each marks the tree changed and returns the new item's index.
  // A new condition (first offered operator of field 0, empty value) in the
  // current group, or in the group of the current condition, before the
  // group's first subgroup (at the end when it has none). An index outside
  // the tree means the root; -1 for an empty tree. An item made inside a
  // disabled group is disabled through it (bit 2).
  int NewCondition(int current);
  // A new group (operator 13) as the last child of `current`; -1 (nothing
  // done) when `current` is not a group.
  int NewGroup(int current);
  // RefusedRoot also for an index outside the tree.
  TDeleteCheck CheckDelete(int index) const;
  // Removes the item and its subtree; does nothing when CheckDelete refuses.
  void Delete(int index);
  // Enable/Disable: not for an item disabled through its group.
  bool CanToggleDisabled(int index) const;
  // Toggles bit 1; for a group, every item below gets bit 2 set when the
  // group's value is now non-zero. When it is 0, bit 2 is cleared only where
  // no group between still is disabled by the user (an item below a
  // subgroup the user disabled stays disabled through that subgroup).
  void ToggleDisabled(int index);
  // Dragging `from` onto `onto`: into `onto` when it is a group (a condition
  // after the group's conditions, a group as its last child), else before
  // the condition `onto` in its group (conditions only: a group before a
  // condition would break the order); the root stays, no group goes into
  // itself or below itself, no group is left empty. The moved items' bit 2
  // is set again from their new groups. Returns the item's new index, or -1
  // when the move is not allowed (nothing done).
  bool CanMove(int from, int onto) const;
  int Move(int from, int onto);

  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

  // The root's result on an image; the root is evaluated even when disabled
  // (its items still are skipped when disabled). An empty tree gives false.
  // The tree is compiled on first use and again after a change (or another
  // short date format); not for use from several threads at once.
  bool Evaluate(const TRecImage& image, const TQueryContext& context) const;

  // The stored lines.
  std::vector<std::string> ToLines() const;
  // Reads stored lines leniently, as a saved definition is read: a leading
  // "|" is removed, leading tabs give the level, unparsable tags are ignored.
  // Levels are mended into a valid outline (a jump is taken as one level
  // down, a child of a condition goes to the condition's group, a second
  // top-level item goes below the root, a first item that is a condition gets
  // a root group ":G013" above it, conditions are put before the subgroups
  // of their group). A line without a ":G" or ":F" tag is not an item. No
  // usable line gives an empty tree (Count() == 0). Disabled values are kept
  // as read.
  static TQueryTree FromLines(const std::vector<std::string>& lines);
  // Reads lines strictly (a definition typed by hand): blank lines and lines
  // starting with "#" are skipped; every problem is listed with its line:
  // no item, a first item that is no group, a level jump, an item below a
  // condition, a condition after a subgroup, a group without items, a field
  // or operator out of its table or not offered, a date that is not a real
  // YYYY-MM-DD, a range text without exactly 2n numbers (kind 3: positions
  // 1..60). The tree is valid only when `problems` is empty. Also refused: a
  // line without ":G" or ":F", a tag without a number, a second top-level
  // item, a value length that is not the number of characters after it.
  // Problems of the input as a whole ("no item") have line 0. Lines may end
  // in CR. The tree returned is FromLines of the same lines.
  static TQueryTree Parse(const std::vector<std::string>& lines,
                          std::vector<TQueryProblem>& problems);

  // The window's display line of an item (without indentation): field,
  // operator and value separated by blanks; for a group "Search" 3, the
  // operator's name and "Search" 4. Range values show as "Search" 22, dates
  // in texts.ShortDateFormat (as stored when it is empty, or when the value
  // is no date); a name missing from the texts shows as "#" and its index.
  std::string DisplayLine(int index, const TQueryTexts& texts) const;

 private:
  void Touch();
  // Sets bit 2 of the items in [begin, end) from the groups above them.
  void RecomputeGroupBits(int begin, int end);
  std::vector<TQueryItem> items_;
  bool changed_ = false;
  mutable std::shared_ptr<const TCompiledQuery> compiled_;
  mutable std::string compiledFormat_;
};

// A tree made ready for evaluating many records: every value read once.
// Independent of the tree afterwards.
class TCompiledQuery {
 public:
  TCompiledQuery(const TQueryTree& tree, std::string_view shortDateFormat);
  // As TQueryTree::Evaluate.
  bool Evaluate(const TRecImage& image, const TQueryContext& context) const;

 private:
  struct TNode {
    int32_t Operator = 0;
    int Condition = -1;  // index into conditions_; -1 for a group
    int FirstChild = 0;  // into children_: the active children
    int ChildCount = 0;
  };
  bool EvaluateNode(int node, TRecordFacts& facts) const;
  std::vector<TNode> nodes_;
  std::vector<int> children_;
  std::vector<TCompiledCondition> conditions_;
};

}  // namespace store
