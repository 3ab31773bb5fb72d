/*
 * Runs the word-date compose step, which reads the work area and split date, through run_layout.
 */
#include "layouts/word_date.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_word_date(FormatRequest* request) {
  return run_layout<kReadsWorkArea | kSplitsDate, compose_word_date_routine>(request);
}

}  // namespace kv
