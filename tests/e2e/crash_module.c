/* A C module for package.loadlib that crashes the thread that calls it: the
   crashes that no guard of the program can turn into a Lua error. Its
   functions take the lua_State and never use it. */

__declspec(dllexport) int accessViolation(void* L) {
  (void)L;
  *(volatile int*)0 = 1;
  return 0;
}

/* Each call keeps a page of its own on the stack, until there is none. */
__attribute__((noinline, optimize("O0"))) __declspec(dllexport) int stackOverflow(void* L) {
  volatile char page[4096];
  page[0] = 1;
  return stackOverflow(L) + page[0];
}
