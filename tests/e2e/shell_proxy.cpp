#include "tests/e2e/shell_proxy.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tests/support/known_desktop.h"

namespace {

// Wine's own transfer form of NOTIFYICONDATAW (dlls/shell32/systray.c), which
// the icon's mask bits and then its colour bits follow.
struct WineNotifyData {
  LONG window;
  UINT id;
  UINT flags;
  UINT callbackMessage;
  WCHAR tip[128];
  DWORD state;
  DWORD stateMask;
  WCHAR info[256];
  UINT timeoutOrVersion;
  WCHAR infoTitle[64];
  DWORD infoFlags;
  GUID guid;
  UINT width;
  UINT height;
  UINT planes;
  UINT bitsPerPixel;
};
static_assert(sizeof(WineNotifyData) == 960);

HWND proxyWindow = NULL;
std::vector<DWORD> watched;
std::vector<TrayRequest> requests;
std::vector<std::string> otherRequests;
int refusalsLeft = 0;

// The sender waits in SendMessage while its request is read, so the window
// it names, its own, is there to be asked for its process.
TrayRequest readRequest(const COPYDATASTRUCT& data, HWND& window) {
  TrayRequest request = {0, static_cast<DWORD>(data.dwData), 0, 0, 0, L"", {}, false};
  window = NULL;
  if (data.cbData < sizeof(WineNotifyData)) return request;
  WineNotifyData fields;
  std::memcpy(&fields, data.lpData, sizeof fields);
  window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(fields.window));
  if (window) GetWindowThreadProcessId(window, &request.processId);
  request.id = fields.id;
  request.flags = fields.flags;
  request.callbackMessage = fields.callbackMessage;
  request.tip.assign(fields.tip, wcsnlen(fields.tip, 128));
  const BYTE* bits = static_cast<const BYTE*>(data.lpData) + sizeof fields;
  request.image.assign(bits, bits + (data.cbData - sizeof fields));
  return request;
}

// The shell's tray is found anew for each request: the handle of one found
// earlier may belong to a shell that has closed since.
LRESULT passOn(WPARAM wParam, const COPYDATASTRUCT& data) {
  return SendMessageW(shellTray(), WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data));
}

const char* verb(DWORD message) {
  return message == NIM_ADD      ? "add"
         : message == NIM_MODIFY ? "modify"
         : message == NIM_DELETE ? "delete"
                                 : "other";
}

// This thread's own probes arrive as direct calls, the programs' requests as
// messages sent from another thread: only those are recorded, each by its
// sender.
LRESULT onCopyData(WPARAM wParam, const COPYDATASTRUCT& data) {
  if (!InSendMessage()) return passOn(wParam, data);
  HWND window;
  TrayRequest request = readRequest(data, window);
  if (!request.processId || std::find(watched.begin(), watched.end(), request.processId) == watched.end()) {
    otherRequests.push_back(std::string(verb(request.message)) + " from " + describeWindow(window));
    return passOn(wParam, data);
  }
  LRESULT result = FALSE;
  if (refusalsLeft == 0) {
    result = passOn(wParam, data);
  } else if (refusalsLeft > 0) {
    --refusalsLeft;
  }
  request.accepted = result != FALSE;
  requests.push_back(request);
  return result;
}

LRESULT CALLBACK proxyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return onCopyData(wParam, *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

NOTIFYICONDATAW iconKey(HWND window) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  return data;
}

}  // namespace

bool startShellProxy() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = proxyProc;
  windowClass.hInstance = GetModuleHandleW(NULL);
  windowClass.lpszClassName = L"Shell_TrayWnd";
  RegisterClassW(&windowClass);
  proxyWindow = CreateWindowExW(WS_EX_TOPMOST, L"Shell_TrayWnd", NULL, WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                                windowClass.hInstance, NULL);
  forgetWatchedPrograms();
  refusalsLeft = 0;
  // An icon of the proxy's own keeps the tray window shown: Wine hides it
  // when its last icon goes, and with no window manager that waits 2 s.
  NOTIFYICONDATAW own = iconKey(proxyWindow);
  return proxyWindow && Shell_NotifyIconW(NIM_ADD, &own);
}

void stopShellProxy() {
  NOTIFYICONDATAW own = iconKey(proxyWindow);
  Shell_NotifyIconW(NIM_DELETE, &own);
  DestroyWindow(proxyWindow);
  proxyWindow = NULL;
}

void watchTrayRequestsOf(DWORD processId) {
  if (processId) watched.push_back(processId);
}

void forgetWatchedPrograms() {
  watched.clear();
  requests.clear();
}

const std::vector<TrayRequest>& trayRequests() { return requests; }

void clearTrayRequests() { requests.clear(); }

std::vector<std::string> takeOtherTrayRequests() { return std::exchange(otherRequests, {}); }

void refuseTrayRequests(int count) { refusalsLeft = count; }

bool trayIconExists(HWND window) {
  NOTIFYICONDATAW data = iconKey(window);
  return Shell_NotifyIconW(NIM_MODIFY, &data);
}

void loseTrayIcon(HWND window) {
  NOTIFYICONDATAW data = iconKey(window);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

// As Wine's Shell_NotifyIconW reads them: the mask's bits, then the colour's.
std::vector<BYTE> iconImage(HMODULE module, WORD iconId) {
  std::vector<BYTE> image;
  HICON icon = LoadIconW(module, MAKEINTRESOURCEW(iconId));
  ICONINFO info;
  if (!icon || !GetIconInfo(icon, &info)) return image;
  for (HBITMAP bitmap : {info.hbmMask, info.hbmColor}) {
    BITMAP shape;
    GetObjectW(bitmap, sizeof shape, &shape);
    const LONG size = (shape.bmPlanes * shape.bmWidth * shape.bmHeight * shape.bmBitsPixel + 15) / 16 * 2;
    const size_t start = image.size();
    image.resize(start + size);
    GetBitmapBits(bitmap, size, image.data() + start);
    DeleteObject(bitmap);
  }
  return image;
}
