// Case files: output-pinning cases for the layout routines, read and run the
// same way by the native GoogleTest and by the plain case runner that also
// runs under Windows.
//
// Format (one directive or case a line; "\r\n" line ends are accepted):
//
//   # comment; blank lines are ignored
//   messages tests/data/example.msg   # path relative to ROOT; starts a block
//   highest-language 13               # host settings of the block
//   double-byte on                    # on | off
//   split-fails on                    # on | off
//   time-part-shift 172800            # host_time_part answers s + this
//   HUNDFDD 11 0 2004-06-16 => [ 2004.6.16.]
//   HUNDFDD 11 0 -138054.5 => [***********] 8001d815
//
// A "messages" directive starts a new block with default settings
// (highest-language 13, double-byte off, split-fails off, time-part-shift 0). A setting
// directive changes the settings of the current block; when the block
// already has cases, it starts a new block with the same messages file and
// the changed settings. Every block runs on a fresh host with its own
// settings and a fresh start of the module. A directive may end in a
// comment ("#" to the line end).
//
// A case line is
//
//   FORMAT WIDTH DECIMALS VALUE => [FIELD] STATUS
//
//   FORMAT    a catalogue name, HUNDFDD ... HUNDFDWN.
//   WIDTH     field width in bytes, 0 to 4096.
//   DECIMALS  the request's decimals, a signed integer.
//   VALUE     YYYY-MM-DD: the host day count of that date (the year may
//               have a sign and any number of digits);
//             YYYY-MM-DDTHH:MM:SS[.fff]: the host second count, day count
//               * 86400 + HH * 3600 + MM * 60 in whole numbers, plus the
//               seconds as strtod reads them;
//             bits:HHHHHHHHHHHHHHHH: exactly this 64-bit pattern;
//             anything else: a number as strtod reads it (-0.5, 1e9, nan,
//               inf, -inf), all of the token.
//   FIELD     the expected bytes: everything between the "[" after "=>" and
//             the last "]" of the line, with the escapes \xHH and \\. Other
//             bytes stand as they are, blanks and non-ASCII bytes included.
//             It must hold exactly WIDTH bytes.
//   STATUS    the expected status word, 8 hex digits; 00000000 when absent.
//             A comment may follow it ("#" to the line end, holding no "]").
//
// Each case calls the format's routine (word 1 + format index of the
// routine list) once with a fresh request: the width, the decimals, the
// value in a local double, the output field inside a buffer with guard bytes
// on both sides, output_size = width and every other field 0. It passes when
// the status, the field bytes and result_length are as expected, no guard
// byte changed and the value is bitwise the same after the call.
#ifndef KESTRVOL_TESTS_CASE_FILE_H
#define KESTRVOL_TESTS_CASE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/module.h"

namespace kvtest {

struct BlockSettings {
  std::string messages;  // path relative to the root
  int16_t highest_language = 13;
  bool double_byte = false;
  bool split_fails = false;
  double time_part_shift = 0.0;
};

struct Case {
  int line = 0;
  std::string text;  // the case line as written, for reports
  int format = 0;    // catalogue index
  int32_t width = 0;
  int32_t decimals = 0;
  uint64_t value_bits = 0;
  std::string field;  // expected bytes, unescaped
  uint32_t status = 0;
};

struct Block {
  int line = 0;  // line of the directive that started it
  BlockSettings settings;
  std::vector<Case> cases;
};

struct CaseFile {
  std::string name;  // as given in reports
  std::vector<Block> blocks;
  int case_count() const;
};

// Parses the bytes of a case file. On error returns false and sets *error to
// one line "NAME:LINE: reason".
bool parse_case_file(const std::string& bytes, const std::string& name, CaseFile* out,
                     std::string* error);
bool load_case_file(const std::string& path, const std::string& name, CaseFile* out,
                    std::string* error);

// Parses a VALUE token into its 64-bit pattern; false when it is none.
bool parse_value(const std::string& token, uint64_t* bits);

// Bytes made readable: a blank as "␣", "\" as "\\", any byte outside the
// printable ASCII range as \xHH.
std::string visible(const std::string& bytes);

// The case files of a root: every ROOT/tests/cases/*.cases, sorted by name.
std::vector<std::string> default_case_files(const std::string& root);

struct FileResult {
  int passed = 0;
  int failed = 0;
  // One entry per failure, each starting with "NAME:LINE: ".
  std::vector<std::string> failures;
};

// Runs case files against one loaded module, started on a fresh host per
// block (kvhost::start_module).
class CaseRunner {
 public:
  // Loads the module file. False with a one-line reason on failure.
  bool load_module(const std::string& path, std::string* error);
  // Runs every block of the file; messages paths are relative to root.
  FileResult run(const CaseFile& file, const std::string& root);

 private:
  bool start_block(const CaseFile& file, const Block& block, const std::string& root,
                   kvhost::Host& host, kv::RoutineList** routines, std::string* error);
  kvhost::Module module_;
};

// Runs one case with the given routine through kvhost::guarded_call; empty
// when it passes, else what differs (without the "NAME:LINE: " prefix).
std::string run_case(kv::LayoutRoutine routine, const Case& c);

}  // namespace kvtest

#endif
