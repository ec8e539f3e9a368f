/* Loaded into tolvane.exe by the test (a remote LoadLibraryW), it makes a
   crash that no guard of the program can turn into a Lua error, on the
   script thread itself: it takes the program's import of SendInput, and a
   send of an unassigned virtual key is an access violation of the thread
   that sends it. Every other send goes on to the system. Tolvane loads no C
   module, so the script cannot reach native code of its own. */

#include <windows.h>

#define CRASH_ACCESS_VIOLATION 0xE9

static UINT(WINAPI* systemSendInput)(UINT, LPINPUT, int);

static UINT WINAPI crashingSendInput(UINT count, LPINPUT inputs, int size) {
  if (count > 0 && inputs[0].type == INPUT_KEYBOARD && inputs[0].ki.wVk == CRASH_ACCESS_VIOLATION)
    *(volatile int*)0 = 1;
  return systemSendInput(count, inputs, size);
}

/* The slot of user32's SendInput in the executable's import table. */
static void** sendInputSlot(void) {
  BYTE* base = (BYTE*)GetModuleHandleW(NULL);
  IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
  IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (IMAGE_IMPORT_DESCRIPTOR* dll = (IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); dll->Name; ++dll) {
    if (lstrcmpiA((const char*)(base + dll->Name), "user32.dll") != 0) continue;
    IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + dll->OriginalFirstThunk);
    IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + dll->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      IMAGE_IMPORT_BY_NAME* name = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
      if (lstrcmpA((const char*)name->Name, "SendInput") == 0) return (void**)&slots->u1.Function;
    }
  }
  return NULL;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  void** slot = sendInputSlot();
  if (!slot) return FALSE; /* the loader then reports the load as failed */
  DWORD protection;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  systemSendInput = (UINT(WINAPI*)(UINT, LPINPUT, int))*slot;
  *slot = (void*)crashingSendInput;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return TRUE;
}
