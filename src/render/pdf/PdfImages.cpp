/*
 * Turns picture files into TJpegImage values for the PDF writer. JPEG data is only checked through
 * its header and is kept byte for byte. A bitmap is decoded into grey or RGB rows, encoded by
 * libjpeg at quality 90 and then inspected like any JPEG. LoadImageFile chooses between the two
 * paths by extension. libjpeg reports errors through a callback that longjmps back to the calling
 * function with the message stored in TJpegError, and the public functions turn every failure into
 * EPdfWriter.
 */
#include "render/pdf/PdfImages.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

#include "platform/AtomicFile.h"
#include "platform/OsError.h"
#include "render/pdf/PdfObjects.h"

namespace pdf {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back to the setjmp of the call below. Only C frames lie in between, so no
// destructor is skipped.
struct TJpegError {
  // Mgr must stay the first member: JpegErrorExit casts cinfo->err back to TJpegError* to reach
  // Jump and Message.
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, so the caller can still report it after setjmp returns
// nonzero.
extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}

// Replacing emit_message silences libjpeg's warnings and trace output.
extern "C" void JpegSilent(j_common_ptr, int) {}

struct THeaderInfo {
  JDIMENSION Width;
  JDIMENSION Height;
  int Components;
  int Precision;
  bool Adobe;
};

// Returns false with err->Message filled when the header cannot be read.
bool ReadJpegHeader(const unsigned char* data, unsigned long size, THeaderInfo* info,
                    TJpegError* err) {
  // cinfo lives in the frame that holds the setjmp, so it can still be destroyed after a jump.
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&err->Mgr);
  err->Mgr.error_exit = JpegErrorExit;
  err->Mgr.emit_message = JpegSilent;
  if (setjmp(err->Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  // TRUE makes a tables-only datastream an error instead of a success without an image.
  jpeg_read_header(&cinfo, TRUE);
  info->Width = cinfo.image_width;
  info->Height = cinfo.image_height;
  info->Components = cinfo.num_components;
  info->Precision = cinfo.data_precision;
  info->Adobe = cinfo.saw_Adobe_marker != 0;
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Returns false with err->Message filled on failure; *out and *outSize as
// jpeg_mem_dest leaves them (the caller frees *out).
bool CompressJpeg(const uint8_t* pixels, JDIMENSION width, JDIMENSION height, int components,
                  int quality, unsigned char** out, unsigned long* outSize, TJpegError* err) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&err->Mgr);
  err->Mgr.error_exit = JpegErrorExit;
  err->Mgr.emit_message = JpegSilent;
  if (setjmp(err->Jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  // The colour space follows the component count. Any count other than 1 or 3 is taken as CMYK,
  // and EncodeJpeg only lets 1, 3 or 4 reach this point.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  // jpeg_set_defaults reads in_color_space, so it must come after that field is set.
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantization tables to baseline values.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Rows are tightly packed. For example, 100 pixels with 3 components give a stride of 300 bytes.
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes non-const row pointers, but here the rows are only read.
    auto* row = const_cast<JSAMPLE*>(pixels + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

class TBmpReader {
 public:
  TBmpReader(std::string_view data, const std::string& name) : d_(data), name_(name) {}

  [[noreturn]] void Fail(const std::string& why) const {
    throw EPdfWriter("Not a usable bitmap " + name_ + ": " + why);
  }
  // Every read goes through this bounds check, so any field beyond the end of the data fails with
  // "cut short".
  uint32_t U8(std::size_t at) const {
    if (at >= d_.size()) Fail("the file is cut short");
    return static_cast<unsigned char>(d_[at]);
  }
  // Bitmap fields are little-endian.
  uint32_t U16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
  uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
  int32_t I32(std::size_t at) const { return static_cast<int32_t>(U32(at)); }

 private:
  std::string_view d_;
  // Only a reference is held, so the reader must not outlive the name it was given.
  const std::string& name_;
};

// Only ASCII letters are lowered: ".JPG" becomes ".jpg", and a path without an extension gives "".
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

}  // namespace

// The data is taken by value and moved into the result, so a caller that moves its string in
// avoids a copy.
TJpegImage InspectJpeg(std::string bytes, const std::string& name) {
  THeaderInfo info{};
  TJpegError err{};
  if (!ReadJpegHeader(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned long>(bytes.size()), &info, &err))
    throw EPdfWriter("Not a usable JPEG image " + name + ": " + err.Message);
  if (info.Precision != 8)
    throw EPdfWriter("Not a usable JPEG image " + name + ": " + std::to_string(info.Precision) +
                     "-bit samples");
  if (info.Components != 1 && info.Components != 3 && info.Components != 4)
    throw EPdfWriter("Not a usable JPEG image " + name + ": " + std::to_string(info.Components) +
                     " colour components");
  TJpegImage image;
  image.Bytes = std::move(bytes);
  image.Width = static_cast<int32_t>(info.Width);
  image.Height = static_cast<int32_t>(info.Height);
  image.Components = info.Components;
  image.AdobeMarker = info.Adobe;
  return image;
}

std::string EncodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int components,
                       int quality) {
  if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
      (components != 1 && components != 3 && components != 4))
    throw EPdfWriter("Cannot encode an image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  TJpegError err{};
  const bool ok =
      CompressJpeg(pixels, static_cast<JDIMENSION>(width), static_cast<JDIMENSION>(height),
                   components, quality, &out, &size, &err);
  std::string bytes;
  // *out is freed whether or not encoding succeeded, and only after its bytes have been copied.
  if (ok && out != nullptr) bytes.assign(reinterpret_cast<const char*>(out), size);
  std::free(out);
  if (!ok) throw EPdfWriter(std::string("Cannot encode an image: ") + err.Message);
  return bytes;
}

TJpegImage BitmapToJpeg(std::string_view bmp, const std::string& name) {
  TBmpReader r(bmp, name);
  // 26 bytes cover the 14-byte file header plus the 12-byte core header, which is the smallest
  // layout read here.
  if (bmp.size() < 26 || bmp[0] != 'B' || bmp[1] != 'M') r.Fail("no BM signature");
  const uint32_t pixelOffset = r.U32(10);
  const uint32_t headerSize = r.U32(14);
  int64_t width = 0;
  int64_t height = 0;
  uint32_t bits = 0;
  uint32_t compression = 0;
  uint32_t paletteCount = 0;
  std::size_t paletteEntry = 4;
  // In the core header the width is an unsigned 16-bit value and the height a signed one, and
  // palette entries are 3 bytes instead of 4.
  if (headerSize == 12) {  // OS/2 core header
    width = r.U16(18);
    height = static_cast<int16_t>(r.U16(20));
    bits = r.U16(24);
    paletteEntry = 3;
  } else if (headerSize >= 40) {
    width = r.I32(18);
    height = r.I32(22);
    bits = r.U16(28);
    compression = r.U32(30);
    paletteCount = r.U32(46);
  } else {
    r.Fail("unknown header size " + std::to_string(headerSize));
  }
  // A negative height marks top-down rows. The 64-bit types keep the negation of INT32_MIN from
  // overflowing.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    r.Fail("size " + std::to_string(width) + " x " + std::to_string(height));
  // Any nonzero compression value is refused, including 32-bit bitmaps that carry bit masks.
  if (compression != 0) r.Fail("compressed bitmaps are not supported");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    r.Fail(std::to_string(bits) + " bits per pixel are not supported");

  std::vector<uint8_t> palette;  // RGB triples
  bool grey = true;
  // A count of 0, or one above 2^bits, means the full 2^bits entries. For example, 8 bits with a
  // count of 0 give 256. The palette follows the headers at 14 + headerSize, stored as B, G, R and
  // kept here as R, G, B.
  if (bits <= 8) {
    const uint32_t maxColours = 1u << bits;
    if (paletteCount == 0 || paletteCount > maxColours) paletteCount = maxColours;
    const std::size_t at = 14 + headerSize;
    for (uint32_t i = 0; i < paletteCount; ++i) {
      const std::size_t e = at + i * paletteEntry;
      const auto b = static_cast<uint8_t>(r.U8(e));
      const auto g = static_cast<uint8_t>(r.U8(e + 1));
      const auto red = static_cast<uint8_t>(r.U8(e + 2));
      palette.insert(palette.end(), {red, g, b});
      // The output is grey, with one component, only if every palette entry has equal red, green
      // and blue.
      grey = grey && red == g && g == b;
    }
  } else {
    grey = false;
  }

  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // Rows are padded to a multiple of 4 bytes. For example, 10 pixels at 24 bits give (240 + 31) /
  // 32 × 4 = 32 bytes.
  const std::size_t stride = (w * bits + 31) / 32 * 4;
  // The whole pixel area is checked in 64 bits up front, because the loop below reads through raw
  // pointers without U8's checks.
  if (static_cast<uint64_t>(pixelOffset) + static_cast<uint64_t>(stride) * h > bmp.size())
    r.Fail("the pixel data is cut short");
  const int components = grey ? 1 : 3;
  std::vector<uint8_t> pixels(w * h * static_cast<std::size_t>(components));
  for (std::size_t y = 0; y < h; ++y) {
    // Bottom-up files store the last image row first.
    const std::size_t srcRow = topDown ? y : h - 1 - y;
    const auto* src = reinterpret_cast<const uint8_t*>(bmp.data()) + pixelOffset + srcRow * stride;
    uint8_t* dst = pixels.data() + y * w * static_cast<std::size_t>(components);
    for (std::size_t x = 0; x < w; ++x) {
      uint8_t rgb[3];
      if (bits <= 8) {
        const std::size_t bitPos = x * bits;
        // Pixels are packed from the high bit. At 4 bits, x = 0 takes shift 4 (the high nibble)
        // and x = 1 takes shift 0 (the low nibble).
        const unsigned shift = 8 - bits - static_cast<unsigned>(bitPos % 8);
        const std::size_t index = (src[bitPos / 8] >> shift) & ((1u << bits) - 1);
        // This catches files whose palette is shorter than the index range of their bit depth.
        if (index >= paletteCount) r.Fail("a pixel outside the palette");
        std::memcpy(rgb, &palette[index * 3], 3);
      } else {
        // Pixels of 24 and 32 bits are stored B, G, R. The fourth byte of a 32-bit pixel is
        // skipped.
        const uint8_t* p = src + x * (bits / 8);
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
      }
      if (grey) {
        dst[x] = rgb[0];
      } else {
        std::memcpy(dst + x * 3, rgb, 3);
      }
    }
  }
  // Re-inspecting the encoded data fills in the image fields from its own header.
  return InspectJpeg(EncodeJpeg(pixels.data(), static_cast<int32_t>(width),
                                static_cast<int32_t>(height), components, 90),
                     name);
}

TJpegImage LoadImageFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  const bool jpeg = ext == ".jpg" || ext == ".jpeg";
  if (!jpeg && ext != ".bmp") throw EPdfWriter("Unknown image format: " + path);
  std::optional<std::string> bytes;
  try {
    // The limit passed to ReadWholeFile is 256 << 20 = 268,435,456 bytes.
    constexpr std::size_t kMaxImageBytes = std::size_t{256} << 20;
    bytes = platform::ReadWholeFile(path, kMaxImageBytes);
  } catch (const platform::EOSError& e) {
    throw EPdfWriter(std::string("Cannot read image ") + e.what());
  }
  // An empty result from ReadWholeFile is reported as a missing file.
  if (!bytes) throw EPdfWriter("Image file not found: " + path);
  return jpeg ? InspectJpeg(std::move(*bytes), path) : BitmapToJpeg(*bytes, path);
}

}  // namespace pdf
