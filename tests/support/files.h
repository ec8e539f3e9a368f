#ifndef TOLVANE_SUPPORT_FILES_H
#define TOLVANE_SUPPORT_FILES_H

// Files and folders of the Windows tests, by Windows path.

#include <string>
#include <string_view>

// A fresh, empty folder of this name under the temporary folder.
std::wstring freshFolder(const std::wstring& name);
void removeFolder(const std::wstring& folder);  // with everything in it
// Copies source's files and subfolders into destination, which exists.
void copyFolder(const std::wstring& source, const std::wstring& destination);

// Writes the bytes as they are, NULs included.
void writeFile(const std::wstring& path, std::string_view bytes);
// The whole of a file, also one another process holds open; empty when it
// cannot be read.
std::string readFile(const std::wstring& path);

#endif
