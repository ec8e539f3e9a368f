#include "sim/probe.h"

#include "capture/mouse_capture.h"

#include "sim/console.h"
#include "sim/output.h"
#include "sim/run.h"

extern "C" {
#include <lauxlib.h>
}

namespace {

ScriptProbe* reading = nullptr;

// The field of the table on top of the stack, pushed, or nil; no metamethod
// of the script's runs.
void pushRawField(lua_State* L, const char* name) {
  if (!lua_istable(L, -1)) {
    lua_pushnil(L);
    return;
  }
  lua_pushstring(L, name);
  lua_rawget(L, -2);
}

std::string stringAt(lua_State* L, int index) {
  size_t length = 0;
  const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
  return text ? std::string(text, length) : std::string();
}

void readApps(lua_State* L) {
  pushRawField(L, "appsNamed");
  if (lua_istable(L, -1)) {
    for (int i = 1;; ++i) {
      lua_rawgeti(L, -1, i);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      lua_rawgeti(L, -1, 1);
      lua_rawgeti(L, -2, 2);
      NamedApp app{stringAt(L, -2), stringAt(L, -1)};
      if (!app.program.empty()) reading->apps.push_back(std::move(app));
      lua_pop(L, 3);
    }
  }
  lua_pop(L, 1);
}

void readKeys(lua_State* L) {
  pushRawField(L, "keysNamed");
  if (lua_istable(L, -1)) {
    for (int i = 1;; ++i) {
      lua_rawgeti(L, -1, i);
      const std::string name = stringAt(L, -1);
      lua_pop(L, 1);
      if (name.empty()) break;
      reading->keys.push_back(name);
    }
  }
  lua_pop(L, 1);
}

// tv.layout() answers the layout in use; a failure of it is no layout.
void readLayout(lua_State* L) {
  pushRawField(L, "layout");
  if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0) reading->layout = stringAt(L, -1);
  lua_pop(L, 1);
}

void readLibrary(lua_State* L) {
  reading->capturesButtons = mouseButtonsCaptured();
  reading->capturesWheel = mouseWheelCaptured();
  lua_getglobal(L, "package");
  pushRawField(L, "loaded");
  pushRawField(L, "tolvane");
  if (lua_istable(L, -1)) {
    readLayout(L);
    readApps(L);
    readKeys(L);
  }
  lua_pop(L, 3);
}

}  // namespace

ScriptProbe probeScript(const char* script, const std::string* text, bool textCompiled) {
  ScriptProbe probe;
  reading = &probe;
  RunSettings settings{script, text};
  settings.textCompiled = textCompiled;
  settings.checking = true;
  settings.afterChunk = readLibrary;
  const bool shown = outputLinesShown();
  silenceStandardStreams(true);
  showOutputLines(false);
  const RunResult result = runTimeline(settings, Timeline{});
  showOutputLines(shown);
  silenceStandardStreams(false);
  forgetScriptRun();
  reading = nullptr;
  if (result.end == RunEnd::failed) {
    probe.failure = result.failure;
    probe.message = result.message;
  }
  return probe;
}

const KeyLayout& layoutOfRun(const std::string& option, const ScriptProbe& probe) {
  const KeyLayout* layout = findKeyLayout(option.empty() ? probe.layout : option);
  return layout ? *layout : japaneseLayout();
}
