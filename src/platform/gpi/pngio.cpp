/*
 * Converts between Surface pixels and PNG images through libpng: a surface is written to a file as
 * 8-bit RGB, and PNG bytes from memory or a file become a surface of 0x00RRGGBB values. Surface
 * rows run bottom first, so both directions flip the row order. Failures return false with a
 * message in the caller's optional string; libpng's own errors pass through PngError, which stores
 * the text and jumps to the setjmp point of the running call.
 */
#include "pngio.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::gpi {

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

// libpng reports errors through longjmp; the handlers below keep the message and jump back
// into the function that set up the jump buffer, which then frees everything.
void PngError(png_structp png, png_const_charp message) {
  // The error pointer is the local `message` string that WritePng or ReadPng gave when creating
  // the struct.
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "PNG error";
  // libpng requires that an error handler does not return, so the jump is mandatory.
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

struct ReadSource {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  // `pos` never passes `size`, so the subtraction cannot wrap. With size 100 and pos 96, a request
  // for 8 bytes finds 4 left and fails; png_error does not return, so the copy is not reached.
  if (src->size - src->pos < length) png_error(png, "PNG data ends early");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path, std::string* error) {
  if (surface.Empty()) {
    SetError(error, "cannot write an empty surface as PNG");
    return false;
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    SetError(error, "cannot create " + path + ": " + std::strerror(errno));
    return false;
  }
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // `info` is always null here, and libpng accepts a null `png` too.
    png_destroy_write_struct(&png, nullptr);
    SetError(error, "out of memory writing PNG");
    return false;
  }
  // Rows are prepared before the jump point so no C++ object is skipped by a longjmp.
  const LONG w = surface.Width(), h = surface.Height();
  // Rows are packed without padding, three bytes per pel: 10 x 4 pels take 120 bytes.
  std::vector<png_byte> rows(static_cast<size_t>(w) * h * 3);
  std::vector<png_bytep> rowptrs(h);
  for (LONG r = 0; r < h; ++r) {
    const uint32_t* src = surface.Row(h - 1 - r);  // PNG rows are top first
    png_bytep dst = rows.data() + static_cast<size_t>(r) * w * 3;
    for (LONG x = 0; x < w; ++x) {
      // 0x123456 is stored as the bytes 12, 34, 56.
      dst[3 * x] = (src[x] >> 16) & 0xFF;
      dst[3 * x + 1] = (src[x] >> 8) & 0xFF;
      dst[3 * x + 2] = src[x] & 0xFF;
    }
    rowptrs[r] = dst;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    SetError(error, "cannot write " + path + ": " + message);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rowptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing here makes a late write error, such as a full disk, visible; FileCloser ignores the
  // result of fclose.
  if (std::fflush(file.get()) != 0) {
    SetError(error, "cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool ReadPng(const unsigned char* data, size_t size, Surface* out, std::string* error) {
  // The size test comes first because the signature check reads eight bytes.
  if (!data || !out || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    SetError(error, "not a PNG image");
    return false;
  }
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetError(error, "out of memory reading PNG");
    return false;
  }
  ReadSource src{data, size, 0};
  // Everything that allocates lives in heap blocks owned by plain pointers declared before
  // setjmp, freed on both paths.
  auto* pixels = new std::vector<png_byte>();
  auto* rowptrs = new std::vector<png_bytep>();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete pixels;
    delete rowptrs;
    SetError(error, "unreadable PNG image: " + message);
    return false;
  }
  png_set_read_fn(png, &src, ReadFromMemory);
  // Must precede png_read_info, which then rejects larger images before pixel memory is sized from
  // the header.
  png_set_user_limits(png, 16384, 16384);
  png_read_info(png, info);
  // Together these settings reduce palette, gray, 16-bit and alpha images to 8-bit RGB; alpha is
  // dropped, not blended.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_packing(png);
  png_set_interlace_handling(png);
  // Applies the settings above, so the row size queried next describes the converted rows.
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const size_t rowbytes = png_get_rowbytes(png, info);
  // Guards the copy loop, which reads three bytes for each pel.
  if (rowbytes < static_cast<size_t>(w) * 3) png_error(png, "unexpected PNG pixel format");
  pixels->resize(rowbytes * h);
  rowptrs->resize(h);
  // These pointers stay valid because `pixels` is not resized again.
  for (png_uint_32 r = 0; r < h; ++r) (*rowptrs)[r] = pixels->data() + r * rowbytes;
  png_read_image(png, rowptrs->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  Surface s(static_cast<LONG>(w), static_cast<LONG>(h));
  for (png_uint_32 r = 0; r < h; ++r) {
    const png_byte* p = (*rowptrs)[r];
    uint32_t* dst = s.Row(static_cast<LONG>(h - 1 - r));
    for (png_uint_32 x = 0; x < w; ++x)
      dst[x] = (uint32_t(p[3 * x]) << 16) | (uint32_t(p[3 * x + 1]) << 8) | p[3 * x + 2];
  }
  delete pixels;
  delete rowptrs;
  *out = std::move(s);
  return true;
}

bool ReadPngFile(const std::string& path, Surface* out, std::string* error) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    SetError(error, "cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file.get())) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // A zero count from fread means end of file or an error; only ferror tells them apart.
  if (std::ferror(file.get())) {
    SetError(error, "cannot read " + path);
    return false;
  }
  // An empty file arrives with size 0 and is refused as not a PNG image.
  return ReadPng(bytes.data(), bytes.size(), out, error);
}

}  // namespace platform::gpi
