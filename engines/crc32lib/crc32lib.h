/* Word-identifier checksum: the IEEE 802.3 CRC-32 (reflected 0xEDB88320),
 * with zlib's convention that a start value of 0 begins a new checksum.
 * Thread-safe; the value depends only on the bytes. */
#ifndef VARDEX_CRC32LIB_H
#define VARDEX_CRC32LIB_H
#include <stddef.h>
#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#endif
__attribute__((visibility("default"))) int crc32Initialize(void);
__attribute__((visibility("default"))) uint32_t crc32get(uint32_t start, const void* data, size_t length);
#ifdef __cplusplus
}
#endif
#endif
