#pragma once
// The page of DISC graphs ("ORBGRAPH"): up to three graph boxes side by side
// with captions, the DISC letters, an optional raw-count scale and the tally
// boxes. The environment graph page draws through the same code.

#include <array>
#include <cstdint>
#include <string>

#include "report/RptBase.h"

namespace report {

// One graph of the page. Factors in the order D, I, S, C.
struct TGraphBox {
  bool Present = false;
  std::array<int32_t, 4> Position{};  // plotted 0..100 (midline 50)
  std::array<int32_t, 4> Raw{};       // what the tally box shows
  // The behavioural graph (1..3) whose raw-count scale "PLOTPOINTS" prints
  // beside the columns; 0 (graphs plotted from totals) prints none.
  int32_t ScaleGraph = 0;
};

// What a graph page draws besides the section options: graphs 1..3 (the
// options "GRAPH1ONLY", "GRAPH2ONLY", "GRAPH2ONLEFT" and the setting
// "GRAPHIII" choose among them), the captions "G1LABEL1".."G3LABEL3" come from
// the section options.
struct TGraphPageData {
  std::array<TGraphBox, 3> Graphs{};
  // The tally boxes under the graphs, each with its graph's raw values under
  // a label (the options "TALLYLABEL1".."3" replace these). Drawn unless
  // "NOTALLY" is "TRUE" or the program is 1.
  bool Tally = true;
  std::array<std::string, 3> TallyLabels{"Most", "Least", "Most minus Least"};
  // Program 78 prints its product text in place of the name block; without
  // NameBlock the lines stay empty (the captions carry the names).
  bool ProductText = false;
  bool NameBlock = true;
};

// Where the page puts its boxes: left edges in drawing order, their width and
// the top of the boxes (for tests and for pages that draw beside them).
struct TGraphLayout {
  int32_t Count = 0;
  std::array<int32_t, 3> Left{};
  std::array<int32_t, 3> Graph{};  // which graph (1..3) each box shows
  int32_t Width = 0;
  int32_t Top = 0;
};

inline constexpr int32_t kGraphBoxHeight = 4150;
inline constexpr int32_t kGraphMidline = 2060;
inline constexpr int32_t kTallyBoxHeight = 570;

// The y of a plotted value v (0..100) in a box whose top is `top`.
int32_t GraphValueY(int32_t top, int32_t v);

// Header, name block (or product text), the boxes of `data` as the section
// options choose, captions, letters, scale and tally; ends the page. Returns
// where the boxes went.
TGraphLayout DrawGraphPage(TQorReportBase& report, const TGraphPageData& data);

// The respondent's graphs I, II and III as the "ORBGRAPH" page draws them.
TGraphPageData BehaviouralGraphData(const TQorReportBase& report);

// "ORBGRAPH": graphs I, II and III of the respondent (as the section options
// choose), under the name block.
void PrintGraphPage(TQorReportBase& report);

}  // namespace report
