// Writes one of the program's two icons as an .ico file:
//   icongen active|paused FILE
// Both icons are three concentric squares (an outer frame, a band inside it
// and a square in the middle), drawn from their widths, fully opaque. Small
// images use the 16 colours of the standard palette, the large one 24-bit
// colour; every image is an uncompressed bitmap, none a PNG.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// One image: its side and colour depth, and the widths of its three squares.
struct ImageLayout {
  int size;
  int bitCount;  // 4 (16 colours) or 24
  int frame;     // width of the outer frame
  int band;      // width of the band inside it
  int middle;    // side of the middle square
};

struct IconDesign {
  std::string_view name;
  Rgb frame, band, middle;
  std::span<const ImageLayout> images;
};

constexpr bool squaresFill(const ImageLayout& image) {
  return 2 * (image.frame + image.band) + image.middle == image.size;
}

constexpr std::array<ImageLayout, 3> activeImages{{
    {16, 4, 2, 3, 6},
    {32, 4, 4, 6, 12},
    {256, 24, 32, 48, 96},
}};
constexpr std::array<ImageLayout, 2> pausedImages{{
    {16, 4, 2, 3, 6},
    {32, 4, 4, 6, 12},
}};
static_assert(squaresFill(activeImages[0]) && squaresFill(activeImages[1]) && squaresFill(activeImages[2]));
static_assert(squaresFill(pausedImages[0]) && squaresFill(pausedImages[1]));

// The 16 colours of the standard palette, which holds every colour the small
// images use, so they look right on a 16-colour display too.
constexpr std::array<Rgb, 16> standardPalette{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Index of a colour in the palette, or -1.
constexpr int paletteIndex(Rgb colour) {
  for (size_t i = 0; i < standardPalette.size(); ++i)
    if (standardPalette[i] == colour) return static_cast<int>(i);
  return -1;
}

constexpr std::array<IconDesign, 2> designs{{
    {"active", {0, 0, 255}, {0, 255, 255}, {255, 0, 0}, activeImages},
    {"paused", {128, 128, 128}, {192, 192, 192}, {128, 128, 128}, pausedImages},
}};

// Both icons have 16-colour images, so all their colours must be in the palette.
constexpr bool inPalette(const IconDesign& design) {
  return paletteIndex(design.frame) >= 0 && paletteIndex(design.band) >= 0 && paletteIndex(design.middle) >= 0;
}
static_assert(inPalette(designs[0]) && inPalette(designs[1]));

constexpr int bitmapInfoHeaderSize = 40;
constexpr int iconDirSize = 6;
constexpr int iconDirEntrySize = 16;

void put8(std::vector<uint8_t>& out, int value) { out.push_back(static_cast<uint8_t>(value)); }

void put16(std::vector<uint8_t>& out, int value) {
  put8(out, value & 0xFF);
  put8(out, (value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, static_cast<int>(value & 0xFFFF));
  put16(out, static_cast<int>(value >> 16));
}

// Bitmap rows are padded to a whole number of 32-bit words.
int rowBytes(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Rings counted from the edge: the frame, then the band, then the middle.
Rgb pixelColour(const IconDesign& design, const ImageLayout& image, int x, int y) {
  int last = image.size - 1;
  int depth = std::min(std::min(x, y), std::min(last - x, last - y));
  if (depth < image.frame) return design.frame;
  if (depth < image.frame + image.band) return design.band;
  return design.middle;
}


int colourCount(const ImageLayout& image) { return image.bitCount == 4 ? 16 : 0; }

int xorBytes(const ImageLayout& image) { return rowBytes(image.size, image.bitCount) * image.size; }

int andBytes(const ImageLayout& image) { return rowBytes(image.size, 1) * image.size; }

void putBitmapInfoHeader(std::vector<uint8_t>& out, const ImageLayout& image) {
  put32(out, bitmapInfoHeaderSize);
  put32(out, static_cast<uint32_t>(image.size));
  put32(out, static_cast<uint32_t>(2 * image.size));  // colour bitmap and mask together
  put16(out, 1);                                      // planes
  put16(out, image.bitCount);
  put32(out, 0);  // BI_RGB: uncompressed
  put32(out, static_cast<uint32_t>(xorBytes(image) + andBytes(image)));
  put32(out, 0);
  put32(out, 0);
  put32(out, static_cast<uint32_t>(colourCount(image)));
  put32(out, 0);
}

void putPalette(std::vector<uint8_t>& out) {
  for (Rgb c : standardPalette) {
    put8(out, c.b);
    put8(out, c.g);
    put8(out, c.r);
    put8(out, 0);
  }
}

// One row of 4-bit palette indices, the left pixel in the high nibble.
void putIndexedRow(std::vector<uint8_t>& out, const IconDesign& design, const ImageLayout& image, int y) {
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes(image.size, 4)), 0);
  for (int x = 0; x < image.size; ++x) {
    int index = paletteIndex(pixelColour(design, image, x, y));
    row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
  }
  out.insert(out.end(), row.begin(), row.end());
}

void putTrueColourRow(std::vector<uint8_t>& out, const IconDesign& design, const ImageLayout& image, int y) {
  size_t start = out.size();
  for (int x = 0; x < image.size; ++x) {
    Rgb c = pixelColour(design, image, x, y);
    put8(out, c.b);
    put8(out, c.g);
    put8(out, c.r);
  }
  out.resize(start + static_cast<size_t>(rowBytes(image.size, 24)), 0);
}

// Header, palette, colour rows bottom up, then an all-zero AND mask: every
// pixel opaque.
std::vector<uint8_t> imageData(const IconDesign& design, const ImageLayout& image) {
  std::vector<uint8_t> out;
  putBitmapInfoHeader(out, image);
  if (image.bitCount == 4) putPalette(out);
  for (int y = image.size - 1; y >= 0; --y) {
    if (image.bitCount == 4)
      putIndexedRow(out, design, image, y);
    else
      putTrueColourRow(out, design, image, y);
  }
  out.resize(out.size() + static_cast<size_t>(andBytes(image)), 0);
  return out;
}

void putDirEntry(std::vector<uint8_t>& out, const ImageLayout& image, size_t bytes, size_t offset) {
  int side = image.size == 256 ? 0 : image.size;  // 0 stands for 256
  put8(out, side);
  put8(out, side);
  put8(out, colourCount(image));
  put8(out, 0);
  put16(out, 1);  // planes
  put16(out, image.bitCount);
  put32(out, static_cast<uint32_t>(bytes));
  put32(out, static_cast<uint32_t>(offset));
}

std::vector<uint8_t> iconFile(const IconDesign& design) {
  std::vector<std::vector<uint8_t>> images;
  for (const ImageLayout& image : design.images) images.push_back(imageData(design, image));
  std::vector<uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon, not cursor
  put16(out, static_cast<int>(images.size()));
  size_t offset = iconDirSize + iconDirEntrySize * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    putDirEntry(out, design.images[i], images[i].size(), offset);
    offset += images[i].size();
  }
  for (const std::vector<uint8_t>& data : images) out.insert(out.end(), data.begin(), data.end());
  return out;
}

const IconDesign* findDesign(std::string_view name) {
  for (const IconDesign& design : designs)
    if (design.name == name) return &design;
  return nullptr;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icongen active|paused FILE\n");
    return 2;
  }
  const IconDesign* design = findDesign(argv[1]);
  if (!design) {
    std::fprintf(stderr, "icongen: no icon named %s\n", argv[1]);
    return 2;
  }
  if (!writeFile(argv[2], iconFile(*design))) {
    std::fprintf(stderr, "icongen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
