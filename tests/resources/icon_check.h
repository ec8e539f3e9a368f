#ifndef TOLVANE_TESTS_ICON_CHECK_H
#define TOLVANE_TESTS_ICON_CHECK_H

// What the program's two icons must look like, and checks of their bytes
// (an .ico file's directory, a group's directory, one image's bitmap) that
// the generator's tests and the resource tests share.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

struct Colour {
  uint8_t r, g, b;
};

inline bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// One image of an icon: its side and colour depth, and the widths of its
// three concentric squares.
struct ImageCase {
  int size;
  int bitCount;
  int frame;   // the outer frame's width
  int band;    // the band's width, inside the frame
  int middle;  // the middle square's side
};

struct IconCase {
  std::string name;  // also the generated file's name, without ".ico"
  int groupId;
  Colour frame, band, middle;
  std::vector<ImageCase> images;
};

const std::vector<IconCase>& iconCases();

// An image of one icon, for tests run once per image.
struct IconImage {
  const IconCase* icon;
  const ImageCase* image;
};

std::vector<IconImage> iconImages();
std::string iconImageName(const IconImage& item);

// How the test's output names a case.
void PrintTo(const IconCase& icon, std::ostream* out);
void PrintTo(const IconImage& item, std::ostream* out);

// The colour the pixel at (x, y), counted from the top left, must have.
Colour expectedColour(const IconCase& icon, const ImageCase& image, int x, int y);

// The fields an .ico directory entry and a group directory entry share.
struct DirEntry {
  int width, height, colourCount, reserved, planes, bitCount;
  uint32_t bytes;
};

uint16_t read16(std::span<const uint8_t> data, size_t at);
uint32_t read32(std::span<const uint8_t> data, size_t at);

// Reads the shared fields at the start of data.
DirEntry readDirEntry(std::span<const uint8_t> data);

// Expects an entry that describes the image, data of entry.bytes bytes.
void expectDirEntry(const DirEntry& entry, const ImageCase& image);

// Expects one image's data: a bitmap header, the palette, every pixel's
// colour and an all-zero mask.
void expectIconImage(std::span<const uint8_t> data, const IconCase& icon, const ImageCase& image);

#endif
