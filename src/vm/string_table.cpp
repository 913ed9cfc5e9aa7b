#include "vm/string_table.h"

#include <chrono>
#include <cstring>
#include <random>

#include "vm/memory.h"

namespace tembrovia {
namespace {

uint64_t Fold(uint64_t a, uint64_t b) {
  unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t Read64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint64_t Read32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Up to 8 bytes as one word, every byte in it (the length is mixed in separately, so for
// each length the bytes map to distinct words). Overlapping fixed-size reads instead of a
// copy of n bytes, which would be a library call.
uint64_t ReadTail(const char* p, size_t n) {
  if (n >= 4) return Read32(p) | (Read32(p + n - 4) << 32);
  if (n == 0) return 0;
  return static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
}

}  // namespace

uint32_t InternHash(const uint64_t key[2], const char* bytes, size_t length) {
  // 16 bytes per step through a 64x64->128-bit multiply folded back to 64 bits, every
  // operand mixed with the secret key, so that collisions cannot be chosen without it.
  uint64_t h = Fold(key[0] ^ length, key[1]);
  const char* p = bytes;
  size_t n = length;
  for (; n > 16; n -= 16, p += 16) h = Fold(Read64(p) ^ key[0], Read64(p + 8) ^ h ^ key[1]);
  uint64_t a = n > 8 ? Read64(p) : ReadTail(p, n);
  uint64_t b = n > 8 ? ReadTail(p + 8, n - 8) : 0;
  h = Fold(a ^ key[1] ^ h, b ^ key[0]);
  h = Fold(h ^ key[0], length ^ key[1]);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void SeedInternHash(uint64_t key[2]) {
  uint64_t fallback = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()) ^ reinterpret_cast<uintptr_t>(key);
  try {
    std::random_device device;
    for (int i = 0; i < 2; ++i) {
      key[i] = (static_cast<uint64_t>(device()) << 32) ^ device() ^ fallback;
    }
  } catch (...) {
    key[0] = fallback;
    key[1] = fallback * 0x9E3779B97F4A7C15u;
  }
  // Odd, so that no key is zero and every multiply keeps its operand's bits.
  key[0] |= 1;
  key[1] |= 1;
}

uint32_t StringHash(const char* bytes, size_t length) {
  uint32_t l = static_cast<uint32_t>(length);
  uint32_t h = l;
  uint32_t step = (l >> 5) + 1;
  for (uint32_t i = l; i >= step; i -= step) {
    h ^= (h << 5) + (h >> 2) + static_cast<unsigned char>(bytes[i - 1]);
  }
  return h;
}

void ResizeStringTable(VMState* L, uint32_t newSize) {
  GlobalState* g = G(L);
  InternedString** buckets = AllocateArray<InternedString*>(L, newSize);
  for (uint32_t i = 0; i < newSize; ++i) buckets[i] = nullptr;
  for (uint32_t i = 0; i < g->stringTableSize; ++i) {
    InternedString* s = g->strings[i];
    while (s != nullptr) {
      InternedString* following = static_cast<InternedString*>(s->next);
      uint32_t slot = s->internHash & (newSize - 1);
      s->next = buckets[slot];
      buckets[slot] = s;
      s = following;
    }
  }
  FreeArray(L, g->strings, g->stringTableSize);
  g->strings = buckets;
  g->stringTableSize = newSize;
}

InternedString* InternString(VMState* L, const char* bytes, size_t length) {
  GlobalState* g = G(L);
  if (length >= 0xFFFFFFF0u) RaiseError(L, ERR_MEM);
  uint32_t ih = InternHash(g->internKey, bytes, length);
  for (InternedString* s = g->strings[ih & (g->stringTableSize - 1)]; s != nullptr;
       s = static_cast<InternedString*>(s->next)) {
    if (s->internHash == ih && s->length == length &&
        (length == 0 || std::memcmp(s->data(), bytes, length) == 0)) {
      return s;
    }
  }
  void* block = Allocate(L, nullptr, 0, StringBytes(static_cast<uint32_t>(length)));
  InternedString* s = new (block) InternedString{};
  s->tag = TagString;
  s->marked = 0;
  s->reserved = 0;
  s->hash = StringHash(bytes, length);
  s->internHash = ih;
  s->length = static_cast<uint32_t>(length);
  if (length > 0) std::memcpy(s->data(), bytes, length);
  s->data()[length] = '\0';
  uint32_t slot = ih & (g->stringTableSize - 1);
  s->next = g->strings[slot];
  g->strings[slot] = s;
  g->stringCount++;
  if (g->stringCount > g->stringTableSize && g->stringTableSize <= 0x3FFFFFFEu) {
    ResizeStringTable(L, g->stringTableSize * 2);
  }
  return s;
}

}  // namespace tembrovia
