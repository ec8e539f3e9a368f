// Entry point: starts the script thread, installs the hook and serves the
// message loop, on which the hook depends.

#include <windows.h>

#include "app/app.h"
#include "capture/hook.h"
#include "script/script_thread.h"

HINSTANCE appInstance = NULL;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  appInstance = hInstance;
  CreateThread(NULL, 0, scriptThread, NULL, 0, NULL);
  installKeyboardHook();
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  removeKeyboardHook();
  return 0;
}
