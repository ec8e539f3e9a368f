#ifndef TOLVANE_TEST_FIXTURE_H
#define TOLVANE_TEST_FIXTURE_H

// A fresh queue, fresh doubles and a script state with the script functions,
// for tests that run snippets of Lua.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "capture/keyqueue.h"
#include "script/host.h"
#include "synthesis/send_gate.h"
#include "tests/core/snippet.h"
#include "tests/doubles/platform_double.h"
#include "tests/support/key_queue.h"

// A distinct event for each sequence number, so that order and wholeness show.
inline KeyEvent numberedEvent(uint32_t n) {
  return KeyEvent{n & 0xFFFF, (n * 7) & 0xFFFF, static_cast<int32_t>(n & 1), n};
}

class ScriptTest : public ::testing::Test {
 protected:
  lua_State* L = nullptr;
  void SetUp() override {
    resetKeyQueue();
    resetPlatformDouble();
    resetScriptSends();
    L = newScriptState();
  }
  void TearDown() override { lua_close(L); }

  std::string run(const std::string& chunk) { return runSnippet(L, chunk); }
};

#endif
