#ifndef TOLVANE_TEXTS_H
#define TOLVANE_TEXTS_H

// The shell's own texts, defined here only: the shell shows them, the tests
// compare with them. The script thread's are in script/failure_texts.h.

inline constexpr wchar_t programName[] = L"Tolvane";  // caption, class, window, tooltip, mutex

inline constexpr wchar_t closeMenuText[] = L"このメニューを閉じる";
inline constexpr wchar_t pauseConversionText[] = L"変換の一時停止";
inline constexpr wchar_t exitText[] = L"Tolvane の終了";

inline constexpr wchar_t scriptThreadFailureText[] = L"スクリプトのスレッドを開始できません．";
inline constexpr wchar_t windowClassFailureText[] = L"ウィンドウクラスを登録できません．";
inline constexpr wchar_t windowFailureText[] = L"ウィンドウを作成できません．";
inline constexpr wchar_t trayIconFailureText[] = L"通知領域にアイコンを追加できません．";
inline constexpr wchar_t shellFailureText[] = L"エラーが発生しました．";  // any other failure of the main thread

#endif
