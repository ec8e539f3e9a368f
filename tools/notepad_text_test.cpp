// notepad-text.exe against a stand-in for Notepad: a hidden top-level window
// of Notepad's class with an edit control, owned by this test's thread,
// which answers the helper's messages while it runs.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

std::wstring helperPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"notepad-text.exe";
}

struct HelperRun {
  DWORD exitCode = STILL_ACTIVE;
  std::string out;
};

// Runs the helper, pumping this thread's messages until it ends; its output
// is read on a thread of its own so that a long text never fills the pipe.
HelperRun runHelper() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE readEnd = NULL, writeEnd = NULL;
  EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::wstring exe = helperPath();
  std::wstring line = L"\"" + exe + L"\"";
  HelperRun run;
  if (!CreateProcessW(exe.c_str(), line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    ADD_FAILURE() << "cannot start notepad-text.exe";
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return run;
  }
  CloseHandle(writeEnd);
  std::thread reader([&] {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, NULL) && read > 0) run.out.append(buffer, read);
  });
  const ULONGLONG start = GetTickCount64();
  while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 1000, QS_ALLINPUT) != WAIT_OBJECT_0 &&
         GetTickCount64() - start < 30000) {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "notepad-text.exe did not end";
    TerminateProcess(process.hProcess, 99);
  }
  reader.join();
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return run;
}

class StandIn {
 public:
  StandIn() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"Notepad";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, L"Notepad", L"Untitled - Notepad", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL,
                             wc.hInstance, NULL);
    edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                           0, 0, 300, 200, window, NULL, wc.hInstance, NULL);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);  // no limit of 30,000 characters
  }
  ~StandIn() { DestroyWindow(window); }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  void setText(const std::wstring& text) { SetWindowTextW(edit, text.c_str()); }
  bool ready() const { return window && edit; }

 private:
  HWND window = NULL;
  HWND edit = NULL;
};

// Line ends become LF, other characters UTF-8, the BMP's and beyond alike;
// a text longer than a pipe's buffer comes whole.
TEST(NotepadText, PrintsTheEditControlsTextAsUtf8WithLfLineEnds) {
  StandIn notepad;
  ASSERT_TRUE(notepad.ready());
  const std::wstring longLine(70000, L'x');
  notepad.setText(L"Tolvane\r\n\x30AD\x30FC \x043A\x043B\x044E\x0447 \xE9 \xD83D\xDE00\r\n\r\n" + longLine +
                  L"\r\nend");
  const HelperRun run = runHelper();
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("Tolvane\n\xE3\x82\xAD\xE3\x83\xBC \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xC3\xA9 \xF0\x9F\x98\x80\n\n" +
                std::string(70000, 'x') + "\nend",
            run.out);
}

// A CR alone is kept: only the pair is a line end.
TEST(NotepadText, KeepsACarriageReturnThatEndsNoLine) {
  StandIn notepad;
  ASSERT_TRUE(notepad.ready());
  notepad.setText(L"a\rb\r\n\r");
  const HelperRun run = runHelper();
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("a\rb\n\r", run.out);
}

TEST(NotepadText, PrintsNothingForAnEmptyNotepad) {
  StandIn notepad;
  ASSERT_TRUE(notepad.ready());
  const HelperRun run = runHelper();
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("", run.out);
}

TEST(NotepadText, FailsWithoutANotepadWindow) {
  const HelperRun run = runHelper();
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_EQ("", run.out);
}

}  // namespace
