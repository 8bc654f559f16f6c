#include "crc32lib.h"
#include <zlib.h>

int crc32Initialize(void) {
  /* zlib's tables are static; computing one checksum makes sure they exist
   * before several threads start asking. */
  (void)crc32(0L, Z_NULL, 0);
  return 1;
}

uint32_t crc32get(uint32_t start, const void* data, size_t length) {
  uLong crc = start;
  const Bytef* p = (const Bytef*)data;
  /* zlib takes uInt lengths; feed very long inputs in slices. */
  while (length > 0) {
    uInt chunk = length > 0x40000000u ? 0x40000000u : (uInt)length;
    crc = crc32(crc, p, chunk);
    p += chunk;
    length -= chunk;
  }
  return (uint32_t)crc;
}
