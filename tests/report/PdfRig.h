#pragma once
// A report on the PDF device, written into a scratch folder, for tests that
// read the file back with independent tools; and a page of it rasterised by
// Ghostscript, for tests that find what was drawn by its colour.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "config/Cfg2.h"
#include "render/Pdf.h"
#include "report/RptBase.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace report {

// Every font slot Arial 11; the device begun (in colour when asked), the
// report's fonts set up. EndDoc writes `name` into the folder.
class TPdfRig {
 public:
  explicit TPdfRig(const std::string& name, bool color = false)
      : settings(Cfg2::CreateEmpty, "", 0), report(0, TConfigInfo{}, settings) {
    for (int slot = 1; slot <= 18; ++slot) {
      settings.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(slot), "\"Arial\",11,,0");
    }
    device.OutputDir = dir.Path() + "/";
    device.OutputName = name;
    EXPECT_TRUE(device.BeginDoc(color, 100, false, " ", 0));
    report.SetDevice(device);
    report.InitFonts();
  }

  std::string Path() const { return dir.File(device.OutputName); }

  testsupport::TTempDir dir;
  Cfg2::TSectionedConfigFile settings;
  render::TPdf device;
  TQorReportBase report;
};

// The first page of a PDF as RGB pixels at `dpi` (100 dpi: a pixel is ten
// units). Empty (Width 0) when Ghostscript fails, with a test failure.
struct TRaster {
  int Width = 0;
  int Height = 0;
  std::string Pixels;  // R, G, B per pixel, rows from the top

  // Whether the pixel at (x, y) has the colour 0x00BBGGRR.
  bool Is(int x, int y, uint32_t color) const {
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 3;
    return static_cast<unsigned char>(Pixels[at]) == (color & 0xFF) &&
           static_cast<unsigned char>(Pixels[at + 1]) == ((color >> 8) & 0xFF) &&
           static_cast<unsigned char>(Pixels[at + 2]) == ((color >> 16) & 0xFF);
  }
};

inline TRaster Rasterise(const std::string& pdf, int dpi = 100) {
  const std::string ppm = pdf + ".ppm";
  const testsupport::TProgramRun gs = testsupport::RunProgram(
      {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw",
       "-r" + std::to_string(dpi), "-dFirstPage=1", "-dLastPage=1", "-o", ppm, pdf});
  EXPECT_EQ(gs.Code, 0) << gs.Err;
  std::ifstream in(ppm, std::ios::binary);
  // The header's tokens, past any comment lines.
  const auto token = [&in]() {
    std::string t;
    while (in >> t && t[0] == '#') std::getline(in, t);
    return t;
  };
  TRaster raster;
  if (token() != "P6") {
    ADD_FAILURE() << pdf << ": Ghostscript wrote no raw colour raster";
    return raster;
  }
  raster.Width = std::stoi(token());
  raster.Height = std::stoi(token());
  token();  // the largest value
  in.get();
  raster.Pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (raster.Pixels.size() !=
      static_cast<size_t>(raster.Width) * static_cast<size_t>(raster.Height) * 3) {
    ADD_FAILURE() << pdf << ": the raster is cut short";
    raster = {};
  }
  return raster;
}

}  // namespace report
