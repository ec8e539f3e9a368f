#include "tests/resources/icon_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

const std::vector<IconCase>& iconCases() {
  static const std::vector<IconCase> cases = {
      {"active",
       101,
       {0, 0, 255},
       {0, 255, 255},
       {255, 0, 0},
       {{16, 4, 2, 3, 6}, {32, 4, 4, 6, 12}, {256, 24, 32, 48, 96}}},
      {"paused", 103, {128, 128, 128}, {192, 192, 192}, {128, 128, 128}, {{16, 4, 2, 3, 6}, {32, 4, 4, 6, 12}}},
  };
  return cases;
}

std::vector<IconImage> iconImages() {
  std::vector<IconImage> items;
  for (const IconCase& icon : iconCases())
    for (const ImageCase& image : icon.images) items.push_back({&icon, &image});
  return items;
}

std::string iconImageName(const IconImage& item) {
  return item.icon->name + "_" + std::to_string(item.image->size);
}

void PrintTo(const IconCase& icon, std::ostream* out) { *out << icon.name; }

void PrintTo(const IconImage& item, std::ostream* out) { *out << iconImageName(item); }

namespace {

// Whether (x, y) lies in the square from (first, first) of the given side.
bool inSquare(int first, int side, int x, int y) {
  return x >= first && x < first + side && y >= first && y < first + side;
}

int rowBytes(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

std::string describe(Colour c) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
  return text;
}

// The colour of pixel x of a bottom-up row, through the palette if there is one.
Colour pixelAt(std::span<const uint8_t> row, std::span<const uint8_t> palette, int bitCount, int x) {
  if (bitCount == 24) {
    size_t at = static_cast<size_t>(3 * x);
    return {row[at + 2], row[at + 1], row[at]};
  }
  uint8_t pair = row[static_cast<size_t>(x / 2)];
  size_t index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
  return {palette[4 * index + 2], palette[4 * index + 1], palette[4 * index]};
}

void expectPixels(std::span<const uint8_t> bits, std::span<const uint8_t> palette, const IconCase& icon,
                  const ImageCase& image) {
  size_t stride = static_cast<size_t>(rowBytes(image.size, image.bitCount));
  int wrong = 0;
  std::string first;
  for (int y = 0; y < image.size; ++y) {
    auto row = bits.subspan(stride * static_cast<size_t>(image.size - 1 - y), stride);
    for (int x = 0; x < image.size; ++x) {
      Colour got = pixelAt(row, palette, image.bitCount, x);
      Colour want = expectedColour(icon, image, x, y);
      if (got == want) continue;
      if (wrong++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + describe(got) + ", not " +
                describe(want);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the wrong colour; the first: " << first;
}

}  // namespace

Colour expectedColour(const IconCase& icon, const ImageCase& image, int x, int y) {
  if (inSquare(image.frame + image.band, image.middle, x, y)) return icon.middle;
  if (inSquare(image.frame, image.size - 2 * image.frame, x, y)) return icon.band;
  return icon.frame;
}

uint16_t read16(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

uint32_t read32(std::span<const uint8_t> data, size_t at) {
  return read16(data, at) | static_cast<uint32_t>(read16(data, at + 2)) << 16;
}

DirEntry readDirEntry(std::span<const uint8_t> data) {
  return {data[0], data[1], data[2], data[3], read16(data, 4), read16(data, 6), read32(data, 8)};
}

void expectDirEntry(const DirEntry& entry, const ImageCase& image) {
  int side = image.size == 256 ? 0 : image.size;  // a byte: 0 stands for 256
  EXPECT_EQ(entry.width, side);
  EXPECT_EQ(entry.height, side);
  EXPECT_EQ(entry.colourCount, image.bitCount == 4 ? 16 : 0);
  EXPECT_EQ(entry.reserved, 0);
  EXPECT_EQ(entry.planes, 1);
  EXPECT_EQ(entry.bitCount, image.bitCount);
}

void expectIconImage(std::span<const uint8_t> data, const IconCase& icon, const ImageCase& image) {
  ASSERT_GE(data.size(), 40u);
  ASSERT_NE(read32(data, 0), 0x474E5089u) << "a PNG image";
  ASSERT_EQ(read32(data, 0), 40u) << "BITMAPINFOHEADER's size";
  EXPECT_EQ(read32(data, 4), static_cast<uint32_t>(image.size)) << "width";
  EXPECT_EQ(read32(data, 8), static_cast<uint32_t>(2 * image.size)) << "height of colours and mask";
  EXPECT_EQ(read16(data, 12), 1) << "planes";
  ASSERT_EQ(read16(data, 14), image.bitCount) << "bits a pixel";
  EXPECT_EQ(read32(data, 16), 0u) << "compression: BI_RGB";
  uint32_t coloursUsed = read32(data, 32);
  if (image.bitCount == 4)
    EXPECT_TRUE(coloursUsed == 0 || coloursUsed == 16) << "colours used: " << coloursUsed;
  else
    EXPECT_EQ(coloursUsed, 0u) << "a palette in a true-colour image";

  size_t paletteBytes = image.bitCount == 4 ? 16 * 4 : 0;
  size_t size = static_cast<size_t>(image.size);
  size_t colourBytes = static_cast<size_t>(rowBytes(image.size, image.bitCount)) * size;
  size_t maskBytes = static_cast<size_t>(rowBytes(image.size, 1)) * size;
  ASSERT_EQ(data.size(), 40 + paletteBytes + colourBytes + maskBytes);

  auto palette = data.subspan(40, paletteBytes);
  for (size_t i = 0; i < paletteBytes; i += 4) EXPECT_EQ(palette[i + 3], 0) << "palette entry " << i / 4;
  expectPixels(data.subspan(40 + paletteBytes, colourBytes), palette, icon, image);

  auto mask = data.subspan(40 + paletteBytes + colourBytes);
  size_t set = 0;
  for (uint8_t byte : mask) set += byte != 0;
  EXPECT_EQ(set, 0u) << "mask bytes not zero: pixels not opaque";
}
