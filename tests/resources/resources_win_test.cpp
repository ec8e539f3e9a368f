// tolvane.exe's resources as Windows finds them: the module is loaded as a
// data file, its icon groups, icons, version information and manifest looked
// up in Japanese, and the icons loaded and drawn as the program loads them.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/resources/icon_check.h"

namespace {

constexpr WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN);  // 1041

// The test runs in the program's build folder.
std::wstring programPath() {
  wchar_t path[MAX_PATH];
  DWORD length = GetFullPathNameW(L"tolvane.exe", MAX_PATH, path, NULL);
  return std::wstring(path, length);
}

HMODULE programModule() {
  static HMODULE module = LoadLibraryExW(programPath().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  return module;
}

// A resource's bytes in the Japanese language; empty when there is none.
// Types and names are numbers, for which the ANSI lookup is the same.
std::span<const uint8_t> resourceData(LPCSTR type, int id) {
  HMODULE module = programModule();
  HRSRC found = FindResourceExA(module, type, MAKEINTRESOURCEA(id), japanese);
  if (!found) return {};
  auto bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  return {bytes, SizeofResource(module, found)};
}

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(programModule(), nullptr) << "cannot load tolvane.exe"; }
};

template <typename Param>
class ProgramParamTest : public ProgramTest, public testing::WithParamInterface<Param> {};

// Group directories: a 6-byte header and a 14-byte entry for each image,
// whose last field is the number of the image's own icon resource.
constexpr size_t groupHeaderSize = 6;
constexpr size_t groupEntrySize = 14;

// The entry of the given side; fails the test on none or several.
void findGroupEntry(std::span<const uint8_t> group, int size, std::span<const uint8_t>& found) {
  int side = size == 256 ? 0 : size;
  int matches = 0;
  for (size_t i = 0; i < read16(group, 4); ++i) {
    auto entry = group.subspan(groupHeaderSize + groupEntrySize * i, groupEntrySize);
    if (entry[0] != side) continue;
    ++matches;
    found = entry;
  }
  ASSERT_EQ(matches, 1) << "entries for " << size << "x" << size;
}

using GroupTest = ProgramParamTest<IconCase>;

TEST_P(GroupTest, JapaneseGroupHoldsEachImageAsABitmap) {
  const IconCase& icon = GetParam();
  auto group = resourceData(RT_GROUP_ICON, icon.groupId);
  ASSERT_FALSE(group.empty()) << "no Japanese icon group " << icon.groupId;
  ASSERT_GE(group.size(), groupHeaderSize);
  EXPECT_EQ(read16(group, 0), 0) << "reserved";
  EXPECT_EQ(read16(group, 2), 1) << "type: icon";
  ASSERT_EQ(read16(group, 4), icon.images.size()) << "image count";
  ASSERT_EQ(group.size(), groupHeaderSize + groupEntrySize * icon.images.size());
  for (const ImageCase& image : icon.images) {
    SCOPED_TRACE(image.size);
    std::span<const uint8_t> entry;
    ASSERT_NO_FATAL_FAILURE(findGroupEntry(group, image.size, entry));
    DirEntry fields = readDirEntry(entry);
    expectDirEntry(fields, image);
    auto data = resourceData(RT_ICON, read16(entry, 12));
    ASSERT_FALSE(data.empty()) << "no Japanese icon " << read16(entry, 12);
    EXPECT_EQ(data.size(), fields.bytes);
    expectIconImage(data, icon, image);
  }
}

INSTANTIATE_TEST_SUITE_P(Icons, GroupTest, testing::ValuesIn(iconCases()),
                         [](const auto& p) { return p.param.name; });

// A bitmap's pixels as 0x00RRGGBB, top row first; empty when unreadable.
std::vector<uint32_t> bitmapPixels(HBITMAP bitmap, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(size * size));
  HDC screen = GetDC(NULL);
  int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(NULL, screen);
  if (rows != size) return {};
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

int bitmapWidth(HBITMAP bitmap) {
  BITMAP fields{};
  GetObjectW(bitmap, sizeof fields, &fields);
  return fields.bmWidth;
}

uint32_t packed(Colour c) { return static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b); }

// The icon as drawn: its colour bitmap pixel by pixel, its mask all black.
void expectDrawnIcon(HICON handle, const IconCase& icon, const ImageCase& image) {
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(handle, &info));
  EXPECT_TRUE(info.fIcon);
  ASSERT_NE(info.hbmColor, nullptr) << "a monochrome icon";
  EXPECT_EQ(bitmapWidth(info.hbmColor), image.size);
  std::vector<uint32_t> colours = bitmapPixels(info.hbmColor, image.size);
  std::vector<uint32_t> mask = bitmapPixels(info.hbmMask, image.size);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  ASSERT_FALSE(colours.empty()) << "colour bitmap unreadable";
  ASSERT_FALSE(mask.empty()) << "mask unreadable";
  int wrong = 0, transparent = 0;
  for (int y = 0; y < image.size; ++y)
    for (int x = 0; x < image.size; ++x) {
      size_t at = static_cast<size_t>(y * image.size + x);
      wrong += colours[at] != packed(expectedColour(icon, image, x, y));
      transparent += mask[at] != 0;
    }
  EXPECT_EQ(wrong, 0) << "pixels of the wrong colour";
  EXPECT_EQ(transparent, 0) << "pixels not opaque";
}

using LoadedImageTest = ProgramParamTest<IconImage>;

TEST_P(LoadedImageTest, LoadImageGivesTheImageOfThatSize) {
  const IconImage& item = GetParam();
  int size = item.image->size;
  HANDLE loaded =
      LoadImageW(programModule(), MAKEINTRESOURCEW(item.icon->groupId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
  ASSERT_NE(loaded, nullptr);
  expectDrawnIcon(static_cast<HICON>(loaded), *item.icon, *item.image);
  DestroyIcon(static_cast<HICON>(loaded));
}

INSTANTIATE_TEST_SUITE_P(Images, LoadedImageTest, testing::ValuesIn(iconImages()),
                         [](const auto& p) { return iconImageName(p.param); });

using LoadIconTest = ProgramParamTest<IconCase>;

// The program loads its icons by number, in no particular language.
TEST_P(LoadIconTest, LoadIconFindsTheGroupByItsNumber) {
  HICON icon = LoadIconW(programModule(), MAKEINTRESOURCEW(GetParam().groupId));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_EQ(bitmapWidth(info.hbmColor), GetSystemMetrics(SM_CXICON));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

INSTANTIATE_TEST_SUITE_P(Icons, LoadIconTest, testing::ValuesIn(iconCases()),
                         [](const auto& p) { return p.param.name; });

#define WIDEN_(text) L##text
#define WIDEN(text) WIDEN_(text)

// The version information as Explorer reads it, from the file.
class VersionTest : public ProgramTest {
 protected:
  std::vector<uint8_t> block;

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    DWORD size = GetFileVersionInfoSizeW(programPath().c_str(), NULL);
    ASSERT_GT(size, 0u) << "no version information";
    block.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(programPath().c_str(), 0, size, block.data()));
  }

  std::span<const uint8_t> value(const std::wstring& path) {
    void* found = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &found, &length) || !found) return {};
    return {static_cast<const uint8_t*>(found), length};
  }

  std::wstring text(const std::wstring& path) {
    auto found = value(path);
    std::wstring_view chars(reinterpret_cast<const wchar_t*>(found.data()), found.size());
    return std::wstring(chars.substr(0, chars.find(L'\0')));
  }
};

TEST_F(VersionTest, IsAJapaneseResource) { EXPECT_FALSE(resourceData(RT_VERSION, 1).empty()); }

TEST_F(VersionTest, FixedPartCarriesTheProjectVersion) {
  auto found = value(L"\\");
  ASSERT_EQ(found.size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, found.data(), sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  DWORD high = TOLVANE_VERSION_MAJOR << 16 | TOLVANE_VERSION_MINOR, low = TOLVANE_VERSION_PATCH << 16;
  EXPECT_EQ(fixed.dwFileVersionMS, high);
  EXPECT_EQ(fixed.dwFileVersionLS, low);
  EXPECT_EQ(fixed.dwProductVersionMS, high);
  EXPECT_EQ(fixed.dwProductVersionLS, low);
  EXPECT_EQ(fixed.dwFileFlags & fixed.dwFileFlagsMask, 0u) << "debug, pre-release or patched";
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionTest, TranslationsPutJapaneseInUtf16First) {
  auto found = value(L"\\VarFileInfo\\Translation");
  ASSERT_GE(found.size(), 4u);
  ASSERT_EQ(found.size() % 4, 0u);
  EXPECT_EQ(read16(found, 0), 0x0411) << "language";
  EXPECT_EQ(read16(found, 2), 1200) << "code page: UTF-16";
  for (size_t at = 0; at < found.size(); at += 4) {
    wchar_t name[16];
    swprintf(name, 16, L"%04x%04x", read16(found, at), read16(found, at + 2));
    EXPECT_FALSE(text(L"\\StringFileInfo\\" + std::wstring(name) + L"\\ProductName").empty())
        << "no strings for translation " << at / 4;
  }
}

struct StringCase {
  const wchar_t* name;
  const wchar_t* value;  // NULL: any text but an empty one
};

TEST_F(VersionTest, StringsOfEachTranslation) {
  const StringCase cases[] = {
      {L"ProductName", L"Tolvane"},
      {L"ProductVersion", WIDEN(TOLVANE_VERSION_TEXT)},
      {L"FileVersion", WIDEN(TOLVANE_VERSION_TEXT)},
      {L"OriginalFilename", L"tolvane.exe"},
      {L"FileDescription", NULL},
      {L"CompanyName", NULL},
      {L"LegalCopyright", NULL},
  };
  for (const wchar_t* translation : {L"041104b0", L"040904b0"})
    for (const StringCase& c : cases) {
      std::wstring path = std::wstring(L"\\StringFileInfo\\") + translation + L"\\" + c.name;
      SCOPED_TRACE(testing::PrintToString(path));
      std::wstring got = text(path);
      if (c.value)
        EXPECT_EQ(got, c.value);
      else
        EXPECT_FALSE(got.empty());
    }
}

TEST_F(ProgramTest, ManifestAsksForTheUsersOwnRights) {
  auto found = resourceData(RT_MANIFEST, 1);
  ASSERT_FALSE(found.empty()) << "no Japanese manifest";
  std::string manifest(found.begin(), found.end());
  size_t start = manifest.find("<requestedExecutionLevel ");
  ASSERT_NE(start, std::string::npos);
  std::string element = manifest.substr(start, manifest.find('>', start) - start);
  EXPECT_NE(element.find(" level=\"asInvoker\""), std::string::npos) << element;
  EXPECT_NE(element.find(" uiAccess=\"false\""), std::string::npos) << element;
}

}  // namespace
