// The generated .ico files, read byte by byte: the directory, then each
// image's bitmap pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/resources/icon_check.h"

namespace {

std::vector<uint8_t> readIconFile(const std::string& name) {
  std::ifstream file(std::string(ICON_DIR) + "/" + name + ".ico", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr size_t dirSize = 6;
constexpr size_t entrySize = 16;

// The image of the given side: its entry's shared fields and its data.
struct FoundImage {
  DirEntry entry;
  std::span<const uint8_t> data;
};

// Finds the one entry of the given side; fails the test on none or several.
void findImage(std::span<const uint8_t> file, int size, FoundImage& found) {
  int side = size == 256 ? 0 : size;
  int matches = 0;
  for (size_t i = 0; i < read16(file, 4); ++i) {
    auto entry = file.subspan(dirSize + entrySize * i, entrySize);
    if (entry[0] != side) continue;
    ++matches;
    found.entry = readDirEntry(entry);
    uint32_t offset = read32(entry, 12);
    ASSERT_LE(uint64_t{offset} + found.entry.bytes, file.size()) << "image past the end of the file";
    found.data = file.subspan(offset, found.entry.bytes);
  }
  ASSERT_EQ(matches, 1) << "entries for " << size << "x" << size;
}

class IconFileTest : public testing::TestWithParam<IconCase> {};

TEST_P(IconFileTest, DirectoryListsEachImageOnce) {
  const IconCase& icon = GetParam();
  std::vector<uint8_t> file = readIconFile(icon.name);
  ASSERT_GE(file.size(), dirSize);
  EXPECT_EQ(read16(file, 0), 0) << "reserved";
  EXPECT_EQ(read16(file, 2), 1) << "type: icon";
  ASSERT_EQ(read16(file, 4), icon.images.size()) << "image count";
  ASSERT_GE(file.size(), dirSize + entrySize * icon.images.size());
  size_t end = dirSize + entrySize * icon.images.size();
  for (const ImageCase& image : icon.images) {
    SCOPED_TRACE(image.size);
    FoundImage found;
    ASSERT_NO_FATAL_FAILURE(findImage(file, image.size, found));
    expectDirEntry(found.entry, image);
    end = std::max(end, static_cast<size_t>(found.data.data() - file.data()) + found.data.size());
  }
  EXPECT_EQ(end, file.size()) << "bytes after the last image";
}

INSTANTIATE_TEST_SUITE_P(Icons, IconFileTest, testing::ValuesIn(iconCases()),
                         [](const auto& p) { return p.param.name; });

class IconFileImageTest : public testing::TestWithParam<IconImage> {};

TEST_P(IconFileImageTest, BitmapHasTheSquaresAndNoMask) {
  const IconImage& item = GetParam();
  std::vector<uint8_t> file = readIconFile(item.icon->name);
  ASSERT_GE(file.size(), dirSize);
  ASSERT_GE(file.size(), dirSize + entrySize * read16(file, 4));
  FoundImage found;
  ASSERT_NO_FATAL_FAILURE(findImage(file, item.image->size, found));
  expectIconImage(found.data, *item.icon, *item.image);
}

INSTANTIATE_TEST_SUITE_P(Images, IconFileImageTest, testing::ValuesIn(iconImages()),
                         [](const auto& p) { return iconImageName(p.param); });

}  // namespace
