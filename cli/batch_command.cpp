// kestrvol batch: requests from standard input, one field per line out.
#include <emmintrin.h>

#include <cstring>
#include <vector>

#include "cli/common/args.h"
#include "cli/batch_line/batch_line.h"
#include "cli/commands.h"
#include "cli/common/output.h"
#include "cli/common/session.h"
#include "host/platform.h"

namespace kvcli {

namespace {

const char kHelp[] =
    "usage: kestrvol batch [--messages FILE] [--input-encoding UTF-8] [OPTIONS]\n"
    "\n"
    "Reads requests from standard input, one a line:\n"
    "  FORMAT WIDTH DECIMALS VALUE\n"
    "FORMAT a catalogue name (HUNDFDD, HUNDFDE, HUNDFDN, HUNDFWDX, HUNDFWKX,\n"
    "HUNDFMN, HUNDFMY, HUNDFDT, HUNDFDWN); WIDTH an integer from 1 to 1000;\n"
    "DECIMALS an integer (read by HUNDFDT only); VALUE a host value as C's\n"
    "strtod reads it (\"nan\", \"inf\" and \"-inf\" included): a day count, or a\n"
    "second count for HUNDFDT. Fields are separated by blanks or tabs; a \"\\r\"\n"
    "before the line end is dropped.\n"
    "\n"
    "For each request it writes one line: the status as 8 lowercase hex digits,\n"
    "one blank, \"[\", exactly WIDTH bytes of the field as the routine left them\n"
    "(no conversion of the text), \"]\", \"\\n\". The request goes to the routine\n"
    "that the module's catalogue (handler type 2) gives for the format.\n"
    "\n"
    "A bad line (unknown format, width out of range, unreadable number, missing\n"
    "or extra fields, an empty line, a line longer than 4096 bytes not counting\n"
    "its \"\\n\") gives one line \"error: LINE: REASON\" on standard error and no\n"
    "output line; the run goes on. A line over 4096 bytes is not kept in memory.\n"
    "Exit status: 0 when every line was served, 1 when any line was bad, 2 when\n"
    "the module or the language data cannot be loaded or hold no complete language.\n"
    "\n"
    "Options:\n";

static_assert(kBatchLineLimit == 4096, "the help above gives the line limit as 4096 bytes");

constexpr size_t kChunk = 1 << 20;
// What the read buffer holds past its kChunk bytes, for find_newline's
// last block.
constexpr size_t kBlock = 16;

// The first "\n" in [p, end), or null: memchr, sixteen bytes a compare
// (SSE2, which both builds have; the 32-bit one is built with -msse2). The
// C runtime that runs the Windows build under Wine reads memchr's bytes
// one at a time, five instructions a byte. The last block may reach up to
// 15 bytes past end, into the buffer's kBlock bytes of slack; a "\n" there
// is not taken.
const char* find_newline(const char* p, const char* end) {
  const __m128i newline = _mm_set1_epi8('\n');
  for (; p < end; p += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, newline)));
    if (marks != 0) {
      const char* found = p + __builtin_ctz(marks);
      return found < end ? found : nullptr;
    }
  }
  return nullptr;
}

// The answer lines, put together in a buffer of a megabyte and more, which
// is written out whole each time it passes a megabyte: the routine writes
// each field in its place in the buffer, and the line is completed around
// it. (A copy of the field would load bytes just after the routine stored
// them one or a few at a time, and a wide load of several such stores
// waits until they are written through.)
class Output {
 public:
  Output() : buffer_(kChunk + kLinePrefix + kBatchMaxWidth + kLineSuffix) {}
  // Where the next line's field goes, after its status and " [".
  uint8_t* next_field() {
    return reinterpret_cast<uint8_t*>(buffer_.data() + used_ + kLinePrefix);
  }
  // Completes the line whose field of `width` bytes the routine wrote at
  // next_field().
  void line(uint32_t status, int32_t width) {
    static const char kHex[] = "0123456789abcdef";
    char* p = buffer_.data() + used_;
    if (status == 0) {
      std::memcpy(p, "00000000", 8);  // the usual status
    } else {
      for (int i = 7; i >= 0; --i) p[7 - i] = kHex[(status >> (4 * i)) & 0xf];
    }
    p[8] = ' ';
    p[9] = '[';
    p[kLinePrefix + width] = ']';
    p[kLinePrefix + width + 1] = '\n';
    used_ += kLinePrefix + static_cast<size_t>(width) + kLineSuffix;
    if (used_ >= kChunk) flush();
  }
  void flush() {
    write_all(stdout, buffer_.data(), used_);
    used_ = 0;
  }

 private:
  static constexpr size_t kLinePrefix = 10;  // the status, " ["
  static constexpr size_t kLineSuffix = 2;   // "]\n"
  std::vector<char> buffer_;
  size_t used_ = 0;  // below kChunk when a line starts
};

struct Runner {
  Session& session;
  Output out;
  int64_t line_number = 0;
  bool any_bad = false;
  std::string reason;
  kv::FormatRequest call{};
  double value = 0;

  void line(const char* text, size_t length) {
    ++line_number;
    BatchRequest request;
    if (!parse_batch_line(text, length, &request, &reason)) {
      bad();
      return;
    }
    // The request as format_call builds it, kept between lines: the
    // routine writes nothing of it but result_length. Its output is the
    // field's place in the answer line: a routine writes every byte of its
    // field whatever the status (it blanks the field first), and nothing
    // outside it.
    value = request.value;
    call.width = request.width;
    call.decimals = request.decimals;
    call.value = &value;
    call.output = out.next_field();
    call.output_size = request.width;
    const uint32_t status = session.routine(request.format)(&call);
    out.line(status, request.width);
  }

  // A line whose bytes were dropped as they came, being over the limit.
  void too_long() {
    ++line_number;
    reason = batch_line_too_long();
    bad();
  }

  void bad() {
    any_bad = true;
    std::fprintf(stderr, "error: %lld: %s\n", static_cast<long long>(line_number),
                 reason.c_str());
  }
};

}  // namespace

int run_batch(int argc, char** argv) {
  Args args(argc, argv, 2);
  HostOptions host_options;
  if (!read_host_options_only(args, kHelp, &host_options)) return 0;
  Session session(host_options);
  load_language_data(session, host_options);

  // Output writes its own chunks of a megabyte: the stream passes each to
  // the system in one write. (Buffered, the Windows C runtime writes a
  // chunk's whole 4096-byte blocks at once and then the rest a byte a
  // time.) Nothing has been written to standard output yet.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Runner runner{session, Output(), 0, false, {}, {}, 0};
  // The buffer always has room for a line at the limit: an unfinished line
  // that grows past it is dropped as it comes, and reported at its end.
  static_assert(kChunk > kBatchLineLimit, "the read buffer holds a whole line");
  std::vector<char> buffer(kChunk + kBlock);
  size_t kept = 0;        // bytes of an unfinished line at the buffer's start
  bool overlong = false;  // the unfinished line passed the limit
  for (;;) {
    const long read = kvhost::read_standard_input(buffer.data() + kept, kChunk - kept);
    if (read < 0) throw FileError("cannot read standard input");
    if (read == 0) break;
    const size_t got = static_cast<size_t>(read);
    const size_t end = kept + got;
    size_t start = 0;
    for (;;) {
      const char* nl = find_newline(buffer.data() + start, buffer.data() + end);
      if (!nl) break;
      const size_t stop = static_cast<size_t>(nl - buffer.data());
      if (overlong) {
        runner.too_long();
        overlong = false;
      } else {
        runner.line(buffer.data() + start, stop - start);
      }
      start = stop + 1;
    }
    kept = end - start;
    if (overlong || kept > kBatchLineLimit) {
      overlong = true;
      kept = 0;
    } else {
      std::memmove(buffer.data(), buffer.data() + start, kept);
    }
  }
  if (overlong) {
    runner.too_long();  // a last line without "\n", over the limit
  } else if (kept > 0) {
    runner.line(buffer.data(), kept);  // a last line without "\n"
  }
  runner.out.flush();
  finish_output(stdout);
  return runner.any_bad ? 1 : 0;
}

}  // namespace kvcli
