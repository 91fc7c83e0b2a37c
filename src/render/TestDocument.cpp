/*
 * Draws the fixed test document on a TBasePrinter using only its public drawing calls.
 * DrawTestDocument opens the document, sets code page 1252 and portrait orientation, then calls
 * the page helpers in order and closes the document. Heading writes a title in font slot 1 and
 * then leaves slot 2 set to Times New Roman 11, so every page starts its body text with slot 2
 * ready. The list on the text pages relies on BreakY and a callback that ends the page and repeats
 * a heading. LandscapePage turns the orientation only for its own page and restores portrait
 * afterwards.
 */
#include "render/TestDocument.h"

namespace render {

namespace {

// ( ) \ need escaping in PDF text; the rest are WinAnsi codes above ASCII:
// euro, trade mark, bullet, e acute, sharp s.
constexpr const char* kSpecials = "( ) \\ \x80 \x99 \x95 \xE9 \xDF";

// The defaults give a plain style, character set 0 and black, so most calls name only a face and a
// size.
TFontSpec Font(const char* name, int32_t size, const char* style = "", uint8_t charset = 0,
               uint32_t color = kBlack) {
  TFontSpec spec;
  spec.Name = name;
  spec.Size = size;
  spec.Style = style;
  spec.Charset = charset;
  spec.Color = color;
  return spec;
}

void Heading(TBasePrinter& d, const char* text) {
  d.SetFont(1, Font("Arial", 16, "B", 0, 0x7F3F00));
  d.WriteCentered(text, d.TopMargin, 2);
  d.SetFont(2, Font("Times New Roman", 11));
}

void FacesPage(TBasePrinter& d) {
  d.StartPage();
  Heading(d, "Faces and characters");
  struct TFace {
    const char* Name;
    uint8_t Charset;
  };
  const TFace faces[] = {{"Arial", 0},     {"Times New Roman", 0}, {"Courier New", 0},
                         {"Wingdings", 0}, {"DejaVu Sans", 0},     {"Liberation Serif", 0},
                         {"Arial", 238}};
  // Slots 1 and 2 belong to Heading. The slot advances once per face rather than once per style,
  // so the seven faces use slots 3 to 9 and never reach the wrap back to 3 after slot 20.
  int32_t slot = 3;
  for (const TFace& face : faces) {
    // The three faces reports use come in four styles each.
    const std::string_view name = face.Name;
    // The Arial entry with character set 238 is not styled, so it gets a single plain line, like
    // Wingdings and the other faces.
    const bool styled = face.Charset == 0 &&
                        (name == "Arial" || name == "Times New Roman" || name == "Courier New");
    for (const char* style : {"", "B", "I", "BI"}) {
      // Unstyled faces keep only the empty style. This gives 3 × 4 + 4 = 16 sample lines.
      if (!styled && *style != '\0') continue;
      d.SetFont(slot, Font(face.Name, 12, style, face.Charset));
      // For example, "Arial BI: " or "Arial charset 238: ", each followed by kSpecials.
      std::string line = std::string(face.Name) + (*style ? std::string(" ") + style : "") +
                         (face.Charset ? " charset " + std::to_string(face.Charset) : "") + ": " +
                         kSpecials;
      d.WriteLine(line, 1);
      d.NewLine(0.3);
    }
    slot = slot < 20 ? slot + 1 : 3;
  }
  d.EndPage();
}

constexpr const char* kParagraph =
    "Dr. Lee reads the report first. Every respondent answers in their own way, and the "
    "report describes a style, not an ability. Mr. Park asked why the lines wrap where they "
    "do: the words are measured in the font of the paragraph, and a sentence end gets two "
    "blanks. Does it work? It does!";

void TextPages(TBasePrinter& d) {
  d.StartPage();
  Heading(d, "Paragraphs, lists and aligned text");
  d.WriteParagraph(-400, "1.", 1400, kParagraph, 7000, 1);
  d.NewLine(2);
  d.WriteParagraph(0, "", 1000, "A word before a colon stays with it :", 4000, 1);
  d.NewLine(2);

  // The list is long enough that its callback carries it onto page 3.
  d.BreakY = d.BottomMargin;
  // The lambda captures the device by reference, so it ends and restarts the same document's page
  // and repeats the heading there.
  auto pageBreak = [&d] {
    d.EndPage();
    d.StartPage();
    Heading(d, "The list, continued");
  };
  d.SetFont(2, Font("Times New Roman", 11));
  // item % 3 runs through the bullet modes 1, 2, 0, 1, … for items 1, 2, 3, 4, ….
  for (int item = 1; item <= 24; ++item) {
    const std::string text = "Item " + std::to_string(item) +
                             ": a point the respondent may want to discuss with a colleague, "
                             "written long enough to wrap onto a second line of the list.";
    // A hanging bullet left of the text, in each of the three bullet modes.
    d.WriteBulletParagraph(-300, "\x95", static_cast<uint8_t>(item % 3), 1300, text.c_str(), 7000,
                           1, pageBreak, 0);
    d.NewLine(1.5);
  }
  // Resetting BreakY once the list is done limits the callback's break point to the list.
  d.BreakY = 0;

  d.NewLine(1);
  d.WriteCentered("Centred on the page", d.Y, 1);
  d.WriteCenteredInMargins("Centred between the margins", d.Y, 1);
  d.WriteRight("Right-aligned at 7000", 1000, d.Y, 6000);
  d.NewLine(1);
  d.GotoXY(7000, d.Y);
  d.WriteTextLeftward("Written leftward to 7000");
  d.NewLine(2);
  // Both the turned text and the two arcs share turnY, 1500 below the current line.
  const int32_t turnY = d.Y + 1500;
  d.SetTextAngle(90);
  d.GotoXY(1200, turnY);
  d.WriteText("Turned by 90 degrees");
  // The text angle goes back to 0 before the arc calls, so the text angle set above does not carry
  // over to them.
  d.SetTextAngle(0);
  d.WriteArcText(4250, turnY, 1000, 90, "Along the top of a circle", false);
  d.WriteArcText(4250, turnY, 1000, 270, "Along the bottom of a circle", true);
  d.EndPage();
}

void ShapesPage(TBasePrinter& d, const std::vector<std::string>& images) {
  d.StartPage();
  Heading(d, "Lines, shapes and pictures");
  const uint32_t blue = 0xB05020;
  const uint32_t orange = 0x2080F0;
  int32_t y = 1800;
  // Three pen styles times two thicknesses give six lines, 150 apart, from y 1800 to 2550. Only
  // style 0 is drawn in black.
  for (const uint8_t style : {uint8_t{0}, uint8_t{1}, uint8_t{3}}) {
    for (const uint8_t thickness : {uint8_t{0}, uint8_t{1}}) {
      d.SetPen(thickness, style);
      d.SetPenColor(style == 0 ? kBlack : blue);
      d.HorzLine(1000, y, 3000);
      y += 150;
    }
  }
  d.SetPen(0, 0);
  d.VertLine(4500, 1800, 900);
  d.Line(4700, 1800, 6500, 2700);
  d.Rectangle(1000, 2900, 2000, 800);
  d.FillRect(3300, 2900, 1500, 800, orange);
  d.ShadowBox(5100, 7200, 2900, 800, blue, d.ShadeColor);
  // A pen unlike the one the shadow box left, so a circle shows which it used.
  d.SetPen(0, 1);
  d.Circle(1800, 4700, 600, 0, kWhite, kBlack);
  d.Circle(3400, 4700, 600, 1, orange, blue);
  d.Pie(5000, 4700, 600, 30, 120, 1, blue, kBlack);
  d.Pie(6600, 4700, 600, 300, 45, 1, orange, kBlack);  // across 0 degrees
  d.RingSector(1800, 6400, 700, 400, 0, 270, 1, blue);
  d.RingSector(3600, 6400, 700, 0, 45, 135, 1, orange);
  // The second sector's second radius is 0, and this one starts at 200 and ends at 20, so it
  // crosses 0 degrees like the second pie.
  d.RingSector(5400, 6400, 700, 500, 200, 20, 1, blue);
  int32_t x = 1000;
  // Each picture is drawn at 1200 × 900 and again at half that size below it, and the columns are
  // 1400 apart.
  for (const std::string& image : images) {
    d.DrawImage(x, 7400, 1200, 900, image);
    d.DrawImage(x, 8500, 600, 450, image);
    x += 1400;
  }
  // This file does not exist, so the picture goes through the device's image error handling,
  // placed after the real pictures.
  d.DrawImage(x, 7400, 1200, 900, "no-such-picture.jpg");
  d.EndPage();
}

void LandscapePage(TBasePrinter& d) {
  // The orientation is set before StartPage so this page is landscape. PageWidth and PageHeight
  // below then follow the turned page.
  d.SetOrientation(1);
  d.StartPage();
  Heading(d, "A landscape page");
  d.WriteParagraph(0, "", 1000, kParagraph, d.PageWidth - 1000, 1);
  d.SetPen(1, 0);
  d.SetPenColor(kBlack);
  d.Rectangle(500, 500, d.PageWidth - 1000, d.PageHeight - 1000);
  d.EndPage();
  d.SetOrientation(0);
}

}  // namespace

void DrawTestDocument(TBasePrinter& device, uint8_t paperSize,
                      const std::vector<std::string>& images) {
  // When BeginDoc fails, nothing is drawn and EndDoc is never called.
  if (!device.BeginDoc(true, 100, false, " ", paperSize)) return;
  // The single-byte strings in this file, kSpecials among them, are read in code page 1252.
  device.SetCodePage(1252);
  device.SetOrientation(0);
  FacesPage(device);
  TextPages(device);
  ShapesPage(device, images);
  LandscapePage(device);
  device.EndDoc();
}

}  // namespace render
