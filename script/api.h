#ifndef TOLVANE_API_H
#define TOLVANE_API_H

// The script functions of the timer, the sleep and the input array.

extern "C" {
#include <lua.h>
}

int tolv_getTime(lua_State* L);
int tolv_sleep(lua_State* L);
int tolv_inputArray_size(lua_State* L);
int tolv_inputArray_at(lua_State* L);
int tolv_inputArray_erase(lua_State* L);

#endif
