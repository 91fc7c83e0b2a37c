/*
 * Holds a search definition as a flat, ordered list of items, each with a level. Index 0 is the
 * root group at level 1, and an item's subtree is the run of following items at deeper levels.
 * Parent, Children and SubtreeEnd derive the outline from those levels alone. The edits keep
 * conditions before subgroups in every group and keep the disabled-by-group bits consistent. Each
 * edit calls Touch, which sets the changed flag and drops the cached TCompiledQuery.
 * TCompiledQuery turns the outline into node arrays that evaluate with short-circuiting. ToLines
 * and FromLines store items as "|" plus one tab per level below the first, followed by the
 * condition text; Parse lists a stored text's problems by line and then builds the tree through
 * FromLines.
 */
#include "store/QueryTree.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace store {

namespace {

// snprintf truncates to the 512-byte buffer, so a message longer than 511 characters is cut.
std::string Format(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Reads a tag the way TCondition::FromText does: absent, or present with or
// without a number.
struct TTagRead {
  bool Present = false;
  std::optional<int32_t> Value;
};

TTagRead ReadTag(std::string_view head, char letter) {
  TTagRead tag;
  tag.Value = ReadQueryTag(head, letter, &tag.Present);
  return tag;
}

// True when the text names an item: a readable ":G" or ":F" tag.
bool HasItemTag(std::string_view text) {
  const std::string_view head = QueryTagHead(text);
  return ReadTag(head, 'G').Value.has_value() || ReadTag(head, 'F').Value.has_value();
}

struct TRawLine {
  int Line = 0;
  int Level = 1;
  std::string Text;
};

// "|", then tabs (a level each below the first), then the text form; a CR
// at the end is dropped.
TRawLine SplitStoredLine(std::string_view line, int number) {
  // The CR is dropped before the "|" test. "|\t\t:F..." gives level 3, and a line without "|" is
  // still read.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.empty() && line.front() == '|') line.remove_prefix(1);
  int level = 1;
  while (!line.empty() && line.front() == '\t') {
    ++level;
    line.remove_prefix(1);
  }
  return {number, level, std::string(line)};
}

// Puts conditions before subgroups in every group, keeping their order.
std::vector<TQueryItem> ConditionsFirst(const std::vector<TQueryItem>& items) {
  std::vector<TQueryItem> out;
  out.reserve(items.size());
  const auto end = [&](std::size_t i) {
    std::size_t j = i + 1;
    while (j < items.size() && items[j].Level > items[i].Level) ++j;
    return j;
  };
  // Emits item i and its subtree.
  const auto emit = [&](auto&& self, std::size_t i) -> void {
    out.push_back(items[i]);
    const std::size_t stop = end(i);
    // Pass 0 emits the non-group children and pass 1 the subgroups, each recursively with its
    // subtree.
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t c = i + 1; c < stop; c = end(c))
        if (items[c].Condition.IsGroup() == (pass == 1)) self(self, c);
  };
  for (std::size_t i = 0; i < items.size(); i = end(i)) emit(emit, i);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- outline

TQueryTree::TQueryTree() {
  // The default tree is an "all" root with one condition read from fixed text.
  items_.push_back({1, TCondition::Group(kOpAll)});
  TCondition condition;
  condition.FromText(":F000:T007:V000");
  items_.push_back({2, condition});
}

// Any edit drops the compiled form, so the next Evaluate rebuilds it from the current items.
void TQueryTree::Touch() {
  changed_ = true;
  compiled_.reset();
}

// The item keeps its own IsCondition and Disabled values, so disabling is never changed through
// this call. Changing into a group clears the field to -1 and sets the group type.
void TQueryTree::SetCondition(int index, const TCondition& condition) {
  if (index < 0 || index >= Count()) return;
  TCondition& target = items_[static_cast<std::size_t>(index)].Condition;
  const int32_t isCondition = target.IsCondition;
  const int32_t disabled = target.Disabled;
  target = condition;
  target.IsCondition = isCondition;
  target.Disabled = disabled;
  if (target.IsGroup()) {
    target.Field = -1;
    target.FieldType = kQueryGroup;
  }
  Touch();
}

// The parent is the nearest earlier item at a lower level; the root and out-of-range indexes give
// -1.
int TQueryTree::Parent(int index) const {
  if (index <= 0 || index >= Count()) return -1;
  const int level = Item(index).Level;
  for (int j = index - 1; j >= 0; --j)
    if (Item(j).Level < level) return j;
  return -1;
}

// Hops from one child's subtree end to the next. With levels [1, 2, 3, 2], the children of 0 are 1
// and 3.
std::vector<int> TQueryTree::Children(int index) const {
  std::vector<int> children;
  if (index < 0 || index >= Count()) return children;
  const int end = SubtreeEnd(index);
  for (int j = index + 1; j < end; j = SubtreeEnd(j)) children.push_back(j);
  return children;
}

// An out-of-range index gives index + 1.
int TQueryTree::SubtreeEnd(int index) const {
  if (index < 0 || index >= Count()) return index + 1;
  const int level = Item(index).Level;
  int j = index + 1;
  while (j < Count() && Item(j).Level > level) ++j;
  return j;
}

// The new condition goes into the current item when it is a group, else into its parent (the root
// when none). It is placed before the first subgroup to keep conditions first, or at the group's
// end. It is born disabled-by-group when the group has any disabled bit. Returns its index.
int TQueryTree::NewCondition(int current) {
  if (items_.empty()) return -1;
  if (current < 0 || current >= Count()) current = 0;
  const int group = Item(current).Condition.IsGroup() ? current : std::max(0, Parent(current));
  int at = SubtreeEnd(group);
  for (int child : Children(group))
    if (Item(child).Condition.IsGroup()) {
      at = child;
      break;
    }
  TQueryItem item{Item(group).Level + 1, TCondition::OnField(kFieldFirstName)};
  if (Item(group).Condition.Disabled != 0) item.Condition.Disabled = kDisabledByGroup;
  items_.insert(items_.begin() + at, item);
  Touch();
  return at;
}

// Only a group can receive a subgroup, and the subgroup goes at the end of its subtree, after the
// conditions; -1 otherwise.
int TQueryTree::NewGroup(int current) {
  if (current < 0 || current >= Count() || !Item(current).Condition.IsGroup()) return -1;
  const int at = SubtreeEnd(current);
  TQueryItem item{Item(current).Level + 1, TCondition::Group(kOpAll)};
  if (Item(current).Condition.Disabled != 0) item.Condition.Disabled = kDisabledByGroup;
  items_.insert(items_.begin() + at, item);
  Touch();
  return at;
}

// The root cannot be deleted, and neither can an only child, so no group is left empty. A group
// with items gives AskGroup, leaving the confirmation to the caller.
TDeleteCheck TQueryTree::CheckDelete(int index) const {
  if (index <= 0 || index >= Count()) return TDeleteCheck::RefusedRoot;
  if (Children(Parent(index)).size() < 2) return TDeleteCheck::RefusedOnlyChild;
  if (Item(index).Condition.IsGroup() && SubtreeEnd(index) > index + 1)
    return TDeleteCheck::AskGroup;
  return TDeleteCheck::Allowed;
}

void TQueryTree::Delete(int index) {
  const TDeleteCheck check = CheckDelete(index);
  // AskGroup still deletes: the caller is expected to have asked before calling.
  if (check != TDeleteCheck::Allowed && check != TDeleteCheck::AskGroup) return;
  items_.erase(items_.begin() + index, items_.begin() + SubtreeEnd(index));
  Touch();
}

// An item disabled by an ancestor cannot be toggled until that ancestor is enabled again.
bool TQueryTree::CanToggleDisabled(int index) const {
  return index >= 0 && index < Count() && (Item(index).Condition.Disabled & kDisabledByGroup) == 0;
}

// Sets kDisabledByGroup exactly when some ancestor carries kDisabledByUser, and leaves each item's
// own user bit as it is.
void TQueryTree::RecomputeGroupBits(int begin, int end) {
  for (int i = begin; i < end; ++i) {
    bool held = false;
    for (int a = Parent(i); a >= 0 && !held; a = Parent(a))
      held = (Item(a).Condition.Disabled & kDisabledByUser) != 0;
    int32_t& disabled = items_[static_cast<std::size_t>(i)].Condition.Disabled;
    disabled = held ? disabled | kDisabledByGroup : disabled & ~kDisabledByGroup;
  }
}

void TQueryTree::ToggleDisabled(int index) {
  if (!CanToggleDisabled(index)) return;
  items_[static_cast<std::size_t>(index)].Condition.Disabled ^= kDisabledByUser;
  // Only a group's descendants can change their group bit, so only its subtree is refreshed.
  if (Item(index).Condition.IsGroup()) RecomputeGroupBits(index + 1, SubtreeEnd(index));
  Touch();
}

// Onto a group, the moved item becomes a child of that group. Onto a condition, it becomes that
// condition's sibling, and a group may not be moved there. Leaving another parent is refused when
// it would empty that parent.
bool TQueryTree::CanMove(int from, int onto) const {
  if (from <= 0 || from >= Count() || onto < 0 || onto >= Count()) return false;
  // Not onto itself nor anywhere below itself.
  if (onto >= from && onto < SubtreeEnd(from)) return false;
  int parent = onto;
  if (!Item(onto).Condition.IsGroup()) {
    if (Item(from).Condition.IsGroup()) return false;
    parent = Parent(onto);
  }
  const int oldParent = Parent(from);
  return oldParent == parent || Children(oldParent).size() >= 2;
}

int TQueryTree::Move(int from, int onto) {
  if (!CanMove(from, onto)) return -1;
  const int end = SubtreeEnd(from);
  std::vector<TQueryItem> block(items_.begin() + from, items_.begin() + end);
  items_.erase(items_.begin() + from, items_.begin() + end);
  const int size = end - from;
  // Indexes after the removed block shift down: moving a block of 3 from 2 onto 7 makes the target
  // 4.
  if (onto > from) onto -= size;

  int parent = onto;
  int at = onto;
  // Onto a group, a condition goes before the group's first subgroup, and a group goes at the end.
  // Onto a condition, the block is inserted just before that condition.
  if (Item(onto).Condition.IsGroup()) {
    at = SubtreeEnd(parent);
    if (!block.front().Condition.IsGroup())
      for (int child : Children(parent))
        if (Item(child).Condition.IsGroup()) {
          at = child;
          break;
        }
  } else {
    parent = Parent(onto);
  }
  // Rebases the block to one level below its new parent: a level-3 block moved under the root
  // (level 1) shifts by -1.
  const int shift = Item(parent).Level + 1 - block.front().Level;
  for (TQueryItem& item : block) item.Level += shift;
  items_.insert(items_.begin() + at, block.begin(), block.end());
  // The moved items have new ancestors, so their disabled-by-group bits are recomputed.
  RecomputeGroupBits(at, at + size);
  Touch();
  return at;
}

// ---------------------------------------------------------------- evaluation

TCompiledQuery::TCompiledQuery(const TQueryTree& tree, std::string_view shortDateFormat) {
  const int n = tree.Count();
  nodes_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const TCondition& c = tree.Item(i).Condition;
    TNode& node = nodes_[static_cast<std::size_t>(i)];
    node.Operator = c.Operator;
    if (!c.IsGroup()) {
      node.Condition = static_cast<int>(conditions_.size());
      conditions_.emplace_back(c, shortDateFormat);
      continue;
    }
    node.FirstChild = static_cast<int>(children_.size());
    for (int child : tree.Children(i))
      if (tree.Item(child).Condition.Disabled == 0) children_.push_back(child);
    node.ChildCount = static_cast<int>(children_.size()) - node.FirstChild;
  }
}

// Evaluation short-circuits. An empty group gives true under all and none and false under any, and
// an unknown group operator gives false.
bool TCompiledQuery::EvaluateNode(int index, TRecordFacts& facts) const {
  const TNode& node = nodes_[static_cast<std::size_t>(index)];
  if (node.Condition >= 0)
    return conditions_[static_cast<std::size_t>(node.Condition)].Evaluate(facts);
  const int* child = children_.data() + node.FirstChild;
  const int* const end = child + node.ChildCount;
  switch (node.Operator) {
    case kOpAll:
      for (; child != end; ++child)
        if (!EvaluateNode(*child, facts)) return false;
      return true;
    case kOpAny:
      for (; child != end; ++child)
        if (EvaluateNode(*child, facts)) return true;
      return false;
    case kOpNone:
      for (; child != end; ++child)
        if (EvaluateNode(*child, facts)) return false;
      return true;
    default:
      return false;
  }
}

// Evaluation starts at node 0, the root, whatever its own disabled state.
bool TCompiledQuery::Evaluate(const TRecImage& image, const TQueryContext& context) const {
  if (nodes_.empty()) return false;
  TRecordFacts facts(image, context);
  return EvaluateNode(0, facts);
}

bool TQueryTree::Evaluate(const TRecImage& image, const TQueryContext& context) const {
  // The cache is rebuilt when Touch has dropped it or when the date format differs from the one it
  // was compiled with.
  if (!compiled_ || compiledFormat_ != context.ShortDateFormat) {
    compiled_ = std::make_shared<const TCompiledQuery>(*this, context.ShortDateFormat);
    compiledFormat_ = context.ShortDateFormat;
  }
  return compiled_->Evaluate(image, context);
}

// ---------------------------------------------------------------- lines

std::vector<std::string> TQueryTree::ToLines() const {
  std::vector<std::string> lines;
  lines.reserve(items_.size());
  for (const TQueryItem& item : items_) {
    std::string line(1, '|');
    line.append(static_cast<std::size_t>(std::max(0, item.Level - 1)), '\t');
    line += item.Condition.ToText();
    lines.push_back(std::move(line));
  }
  return lines;
}

// Lines without a readable item tag are skipped. A first item that is a condition gets an "all"
// root inserted above it. Each later level is clamped to between 2 and one below the previous
// item. When the previous item is a condition, the item takes its level instead: after a condition
// at 2, a raw level 4 clamps to 3 and becomes 2.
TQueryTree TQueryTree::FromLines(const std::vector<std::string>& lines) {
  std::vector<TQueryItem> items;
  // After a second top-level item everything goes one level down, below the root.
  int shift = 0;
  for (const std::string& line : lines) {
    const TRawLine raw = SplitStoredLine(line, 0);
    if (!HasItemTag(raw.Text)) continue;
    TCondition condition;
    condition.FromText(raw.Text);
    if (items.empty()) {
      if (condition.IsGroup()) {
        items.push_back({1, condition});
        continue;
      }
      items.push_back({1, TCondition::Group(kOpAll)});
    } else if (raw.Level == 1) {
      // Once set, the shift stays for all later lines, so the whole rest of the text hangs below
      // the first root.
      shift = 1;
    }
    const TQueryItem& previous = items.back();
    int level = std::clamp(raw.Level + shift, 2, previous.Level + 1);
    if (level == previous.Level + 1 && !previous.Condition.IsGroup()) level = previous.Level;
    items.push_back({level, condition});
  }
  TQueryTree tree;
  // Restores the conditions-first order that the edits rely on.
  tree.items_ = ConditionsFirst(items);
  return tree;
}

namespace {

// The problems of one item's text form.
void CheckItemText(const TRawLine& raw, std::vector<TQueryProblem>& problems) {
  const auto problem = [&](std::string text) { problems.push_back({raw.Line, std::move(text)}); };
  const std::string_view text = raw.Text;
  const std::string_view head = QueryTagHead(text);
  // A tag that is present but has no readable number is reported once per letter.
  for (char letter : {'A', 'G', 'F', 'T'}) {
    const TTagRead tag = ReadTag(head, letter);
    if (tag.Present && !tag.Value)
      problem(Format("the tag \":%c\" has no number of three digits", letter));
  }
  const TTagRead group = ReadTag(head, 'G');
  const TTagRead field = ReadTag(head, 'F');
  if (group.Value && field.Value)
    problem("the item has both a group tag \":G\" and a field tag \":F\"");

  TCondition c;
  c.FromText(text);
  // A group's text is checked only for its operator; value checks apply to conditions.
  if (c.IsGroup()) {
    if (c.Operator < 0 || c.Operator >= kQueryOperatorCount)
      problem(Format("operator %d is not in the operator table (0 to 15)", c.Operator));
    else if (!OperatorOffered(c.Operator, kQueryGroup))
      problem(Format("operator %d is not a group operator (13 to 15)", c.Operator));
    return;
  }
  // An unknown field stops the checks, since its type and operators are not known.
  if (c.Field < 0 || c.Field >= kQueryFieldCount) {
    problem(Format("field %d is not in the field table (0 to 11)", c.Field));
    return;
  }
  if (!ReadTag(head, 'T').Present)
    problem(Format("the condition on field %d has no operator tag \":T\"", c.Field));
  else if (c.Operator < 0 || c.Operator >= kQueryOperatorCount)
    problem(Format("operator %d is not in the operator table (0 to 15)", c.Operator));
  else if (!OperatorOffered(c.Operator, c.FieldType))
    problem(Format("operator %d is not offered for field %d", c.Operator, c.Field));

  std::string_view value;
  // ":V" is followed by a three-digit length and then the value itself: ":V003abc" gives length 3
  // and value "abc". The first ":V" in the text is the one read.
  if (const std::size_t v = text.find(":V"); v != std::string_view::npos) {
    const std::string_view after = text.substr(v + 2);
    const std::optional<int32_t> length = QueryNumber(after.substr(0, 3));
    value = after.size() > 3 ? after.substr(3) : std::string_view();
    if (!length || after.size() < 3)
      problem("the value length after \":V\" is not a number of three digits");
    else if (static_cast<std::size_t>(std::max(0, *length)) != value.size())
      problem(Format("the value length %d is not the %d characters after it", *length,
                     static_cast<int>(value.size())));
  }
  const std::string shown(value);
  switch (c.FieldType) {
    case kQueryDate:
      if (StoredDateValue(value) == 0 || value.size() != 10)
        problem(Format("the date \"%s\" is not a real date written YYYY-MM-DD", shown.c_str()));
      break;
    case kQueryDiscRange:
    case kQueryValuesRange: {
      // Pieces are split at "~" and each must be a number. A trailing "~" leaves an empty rest and
      // ends the loop, so "1~2~" and "1~2" both count 2.
      const int wanted = 2 * TRange::CountOf(c.FieldType == kQueryDiscRange ? 1 : 2);
      int numbers = 0;
      bool bad = false;
      std::string_view rest = value;
      while (!rest.empty()) {
        const std::size_t tilde = rest.find('~');
        if (QueryNumber(rest.substr(0, tilde)))
          ++numbers;
        else
          bad = true;
        if (tilde == std::string_view::npos) break;
        rest.remove_prefix(tilde + 1);
      }
      if (bad || numbers != wanted)
        problem(Format("the range \"%s\" does not hold exactly %d numbers, each followed by \"~\"",
                       shown.c_str(), wanted));
      break;
    }
    case kQueryWheel: {
      // Each character other than "~" maps to its code minus 64, so "A" is position 1 and "|" is
      // position 60.
      const bool oneTilde = std::count(value.begin(), value.end(), '~') == 1;
      const bool positions = std::all_of(value.begin(), value.end(), [](char ch) {
        const int p = static_cast<unsigned char>(ch) - 64;
        return ch == '~' || (p >= 1 && p <= 60);
      });
      if (!oneTilde || !positions)
        problem(
            Format("the wheel range \"%s\" is not two lists of positions 1 to 60 (\"A\" to "
                   "\"|\") separated by one \"~\"",
                   shown.c_str()));
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Blank lines and lines beginning with "#" are ignored, and lines without an item tag are reported
// and dropped. Every other line is kept as read and passed to FromLines. The tree returned is
// therefore the repaired form loading would give, even when problems are listed. Problem lines are
// numbered from 1.
TQueryTree TQueryTree::Parse(const std::vector<std::string>& lines,
                             std::vector<TQueryProblem>& problems) {
  problems.clear();
  std::vector<std::string> usable;
  struct TOpen {
    int Level;
    bool SawSubgroup;
  };
  std::vector<TOpen> open;
  struct TItemLine {
    int Line;
    int Level;
    bool Group;
  };
  std::vector<TItemLine> items;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line.front() == '#') continue;
    const TRawLine raw = SplitStoredLine(line, number);
    const auto problem = [&](std::string text) { problems.push_back({number, std::move(text)}); };
    if (!HasItemTag(raw.Text)) {
      problem("not an item: no group tag \":G\" and no field tag \":F\" with a number");
      continue;
    }
    usable.push_back(std::string(line));
    TCondition c;
    c.FromText(raw.Text);
    const bool group = c.IsGroup();

    if (items.empty()) {
      if (raw.Level != 1)
        problem(Format("level jump: the first item is at level %d, not at level 1 (no tab)",
                       raw.Level));
      if (!group) problem("the first item is not a group");
    } else {
      const TItemLine& previous = items.back();
      if (raw.Level == 1)
        problem("a second item at the top level: there is one root group");
      else if (raw.Level > previous.Level + 1)
        problem(Format("level jump: an item at level %d follows one at level %d", raw.Level,
                       previous.Level));
      else if (raw.Level == previous.Level + 1 && !previous.Group)
        problem("an item below a condition: only groups hold items");
    }
    while (!open.empty() && open.back().Level >= raw.Level) open.pop_back();
    // After popping, the stack holds the groups still open around this line; its top stands for
    // the line's parent group.
    if (!open.empty()) {
      if (!group && open.back().SawSubgroup)
        problem("a condition after a subgroup: conditions come before the subgroups of a group");
      // Marks the parent so any later condition under it is reported.
      if (group) open.back().SawSubgroup = true;
    }
    if (group) open.push_back({raw.Level, false});
    CheckItemText(raw, problems);
    items.push_back({number, raw.Level, group});
  }
  // A group is empty when no deeper item follows it directly.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Group && (i + 1 == items.size() || items[i + 1].Level <= items[i].Level))
      problems.push_back({items[i].Line, "a group without items"});
  if (items.empty()) problems.push_back({0, "no item: the definition holds no group or condition"});
  // The stable sort keeps the order in which each line's problems were found.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const TQueryProblem& a, const TQueryProblem& b) { return a.Line < b.Line; });
  return FromLines(usable);
}

// A name outside its table is shown as "#" plus the number. A range value shows the fixed range
// text. "0" and "1" become the sex texts only when both are set, and a date is reformatted only
// when it reads as a nonzero day.
std::string TQueryTree::DisplayLine(int index, const TQueryTexts& texts) const {
  if (index < 0 || index >= Count()) return {};
  const TCondition& c = Item(index).Condition;
  const auto name = [](const std::vector<std::string>& names, int32_t i) {
    if (i >= 0 && static_cast<std::size_t>(i) < names.size())
      return names[static_cast<std::size_t>(i)];
    std::string number(1, '#');
    number += std::to_string(i);
    return number;
  };
  if (c.IsGroup())
    return texts.GroupPrefix + " " + name(texts.OperatorNames, c.Operator) + " " +
           texts.GroupSuffix;
  std::string value = c.Value;
  if (c.IsRangeField()) {
    value = texts.RangeValue;
  } else if (c.FieldType == kQuerySex && !texts.Female.empty() && !texts.Male.empty()) {
    if (value == "0") value = texts.Female;
    if (value == "1") value = texts.Male;
  } else if (c.FieldType == kQueryDate && !texts.ShortDateFormat.empty()) {
    if (const int32_t day = c.DateValue(texts.ShortDateFormat))
      value = ShortDateText(day, texts.ShortDateFormat);
  }
  return name(texts.FieldNames, c.Field) + " " + name(texts.OperatorNames, c.Operator) + " " +
         value;
}

}  // namespace store
