#ifndef TOLVANE_FAILURE_TEXTS_H
#define TOLVANE_FAILURE_TEXTS_H

#include <cstddef>

// The texts of the script thread's failure box, one for each way a script
// ends. Defined here only: the host shows them, the tests compare with them.

inline constexpr char16_t loadFailureText[] = u"main.lua 実行時にエラーが発生しました．";
inline constexpr char16_t mainFailureText[] = u"main.lua > main() 実行時にエラーが発生しました．";
inline constexpr char16_t otherFailureText[] = u"main.lua が正常に実行できません．";
// Followed by the folders looked in, one a line.
inline constexpr char16_t missingScriptText[] = u"main.lua が見つかりません．探したフォルダ：";

// A saved main.lua that does not compile: the running script goes on.
inline constexpr char16_t reloadFailureText[] =
    u"保存された main.lua を読み込めません．前のスクリプトが動き続けます．";

// A saved main.lua that compiled, while the running script is inside a call
// that no stop reaches (a C function of the standard library, os.execute):
// the new script runs as soon as that call returns.
inline constexpr char16_t reloadWaitsText[] =
    u"保存された main.lua は、いまのスクリプトの処理が終わりしだい動き始めます．";

// Lua's message, in UTF-8, for a main.lua saved in UTF-16; it follows the
// fixed text in the box as any other message does.
inline constexpr char utf16ScriptMessage[] = "main.lua は UTF-16 で保存されています．UTF-8 で保存してください．";

// What follows the fixed text, after a blank line: the message, cut.
constexpr size_t failureDetailLines = 20;
constexpr size_t failureDetailUnits = 1000;  // UTF-16 units

#endif
