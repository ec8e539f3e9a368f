#ifndef TOLVANE_FAILURE_TEXTS_H
#define TOLVANE_FAILURE_TEXTS_H

// The texts of the script thread's failure box, one for each way a script
// ends. Defined here only: the host shows them, the tests compare with them.

inline constexpr char16_t loadFailureText[] = u"main.lua 実行時にエラーが発生しました．";
inline constexpr char16_t mainFailureText[] = u"main.lua > main() 実行時にエラーが発生しました．";
inline constexpr char16_t otherFailureText[] = u"main.lua が正常に実行できません．";
// Followed by the folders looked in, one a line.
inline constexpr char16_t missingScriptText[] = u"main.lua が見つかりません．探したフォルダ：";

#endif
