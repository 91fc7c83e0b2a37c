#pragma once
// Draws an ops dump (render/OpsDump.h) on cairo's PDF surface, op by op, as
// the PDF device would draw it: design faces as their Liberation and URW
// equivalents through the toy font API, shapes as paths, each JPEG as an image
// surface carrying the JPEG bytes as mime data (copied unchanged, as ours
// does). Shared by the benchmarks that hold our PDF output against cairo's.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/OpsDump.h"

namespace bench {

// The ops of a dump's lines, the header line left out.
std::vector<render::TOp> ParseDump(const std::vector<std::string>& lines);

// One document written to `path`.
class TCairoReplay {
 public:
  explicit TCairoReplay(std::string path);
  ~TCairoReplay();
  TCairoReplay(const TCairoReplay&) = delete;
  TCairoReplay& operator=(const TCairoReplay&) = delete;

  // The whole dump, each line parsed as it is drawn (the header line skipped).
  void Run(const std::vector<std::string>& dump);
  // The whole dump, already parsed (ParseDump): drawing only.
  void Run(const std::vector<render::TOp>& ops);

 private:
  // False at end_doc.
  bool Draw(const render::TOp& op);
  void Finish();
  void BeginPage(const render::TOp& op);
  void Color(const std::string& text);
  void Pen(const render::TOp& op);
  void Paint(const render::TOp& op, bool stroke);
  void Pie(const render::TOp& op);
  void RingSector(const render::TOp& op);
  void SelectFont(const std::string& name, const std::string& style, int64_t size);
  double FontHeight();
  void Text(const render::TOp& op);
  cairo_surface_t* ImageOf(const std::string& file);
  void Image(const render::TOp& op);

  std::string path_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::map<std::string, cairo_surface_t*> images_;
  std::string fontName_;
  std::string fontStyle_;
  int64_t fontSize_ = -1;
  double fontHeight_ = -1;  // not measured yet
};

}  // namespace bench
