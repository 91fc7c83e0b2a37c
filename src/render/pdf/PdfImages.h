#pragma once
// Images for the PDF writer. A PDF 1.2 file carries pictures as JPEG data
// (/DCTDecode), so JPEG files are copied unchanged and bitmaps are encoded.

#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

struct TJpegImage {
  std::string Bytes;  // the JPEG data, written unchanged into the file
  int32_t Width = 0;
  int32_t Height = 0;
  int Components = 0;        // 1 grey, 3 colour (YCbCr or RGB), 4 CMYK or YCCK
  bool AdobeMarker = false;  // APP14 "Adobe": CMYK values are stored inverted
};

// Reads the header of JPEG data. Throws EPdfWriter naming `name` when the
// data is no 8-bit JPEG of 1, 3 or 4 components.
TJpegImage InspectJpeg(std::string bytes, const std::string& name);

// A Windows bitmap (.bmp) as JPEG of quality 90. Reads uncompressed bitmaps
// of 1, 4, 8 bits with a palette and of 24 and 32 bits (top-down or
// bottom-up). Throws EPdfWriter naming `name` for anything else.
TJpegImage BitmapToJpeg(std::string_view bmp, const std::string& name);

// Encodes `pixels` (rows top to bottom, `components` bytes per pixel: 1 grey,
// 3 RGB, 4 CMYK, which is written with Adobe's marker) as baseline JPEG.
std::string EncodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int components,
                       int quality);

// The image file at `path` by its extension (".jpg", ".jpeg", ".bmp", any
// letter case). Throws EPdfWriter "Unknown image format: <path>" for another
// extension, and EPdfWriter naming the file when it cannot be read or decoded.
TJpegImage LoadImageFile(const std::string& path);

}  // namespace pdf
