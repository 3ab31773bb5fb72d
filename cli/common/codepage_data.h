// The code page tables the build writes from glibc's charmaps
// (scripts/codepage_tables.py): what codepage.cpp reads them by.
#ifndef KESTRVOL_CLI_COMMON_CODEPAGE_DATA_H
#define KESTRVOL_CLI_COMMON_CODEPAGE_DATA_H

#include <cstddef>
#include <cstdint>

namespace kvcli {
namespace codepage_data {

// One mapping of a charmap. key: the byte sequence's length in the top
// byte, its bytes below (the first the highest). unicode: the code point,
// or kSequenceFlag plus the index in kSequences of a count followed by
// that many code points.
struct Mapping {
  uint32_t key;
  uint32_t unicode;
};
constexpr uint32_t kSequenceFlag = 0x80000000u;

struct Table {
  const char* const* names;  // glibc's file name first, then its aliases; null-terminated
  int iconv_name;            // the index in names of the first one iconv converts by; -1: none
  bool double_byte;          // some two-byte sequence starts with a lead byte
  uint8_t longest;           // the most bytes of one mapping
  const Mapping* mappings;   // by key
  uint16_t mapping_count;
  const uint16_t* by_unicode;  // indexes of mappings by code points; the first of equals wins
  const uint8_t* lower;        // 256 bytes: the lower-case byte of each byte
};

// A charmap the tool cannot serve, and why.
struct Refused {
  const char* const* names;
  const char* reason;
};

extern const Table kTables[];
extern const size_t kTableCount;
extern const Refused kRefused[];
extern const size_t kRefusedCount;
extern const uint32_t* const kSequences;

}  // namespace codepage_data
}  // namespace kvcli

#endif
