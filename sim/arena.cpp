#include "sim/arena.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t granule = 16;
constexpr size_t smallLimit = 512;  // bytes: larger blocks are the C library's
constexpr size_t classCount = smallLimit / granule;
constexpr size_t regionSize = size_t{32} << 20;

struct FreeBlock {
  FreeBlock* next;
};

char* region = nullptr;  // allocated once, its pages touched only as used
char* regionUsed = nullptr;
FreeBlock* freeLists[classCount];

bool inRegion(const void* block) {
  const char* p = static_cast<const char*>(block);
  return region && p >= region && p < region + regionSize;
}

size_t classOf(size_t size) { return (size + granule - 1) / granule - 1; }

void* allocate(size_t size) {
  if (size > smallLimit) return std::malloc(size);
  const size_t c = classOf(size);
  if (FreeBlock* block = freeLists[c]) {
    freeLists[c] = block->next;
    return block;
  }
  const size_t bytes = (c + 1) * granule;
  if (static_cast<size_t>(region + regionSize - regionUsed) < bytes) return std::malloc(size);
  void* block = regionUsed;
  regionUsed += bytes;
  return block;
}

void release(void* block, size_t size) {
  if (!inRegion(block)) return std::free(block);
  FreeBlock* freed = static_cast<FreeBlock*>(block);
  freed->next = freeLists[classOf(size)];
  freeLists[classOf(size)] = freed;
}

// lua_Alloc: osize is always the size the block was given.
void* arenaAllocate(void*, void* block, size_t oldSize, size_t newSize) {
  if (newSize == 0) {
    if (block) release(block, oldSize);
    return nullptr;
  }
  if (!block) return allocate(newSize);
  if (!inRegion(block) && newSize > smallLimit) return std::realloc(block, newSize);
  if (inRegion(block) && newSize <= smallLimit && classOf(newSize) == classOf(oldSize)) return block;
  void* moved = allocate(newSize);
  if (!moved) return nullptr;
  std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
  release(block, oldSize);
  return moved;
}

}  // namespace

void useArenaAllocator(lua_State* L) {
  if (!region) region = static_cast<char*>(std::malloc(regionSize));
  regionUsed = region;
  for (FreeBlock*& list : freeLists) list = nullptr;
  if (region) lua_setallocf(L, arenaAllocate, nullptr);
}
