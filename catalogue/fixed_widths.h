// The widths the catalogue fixes whatever the language data say: HUNDFDE's
// three widths, HUNDFMY's smallest and default width and HUNDFDT's smallest
// width. The handler writes them into the descriptors; the tool's data
// tools read them from here.
#ifndef KESTRVOL_CATALOGUE_FIXED_WIDTHS_H
#define KESTRVOL_CATALOGUE_FIXED_WIDTHS_H

#include <stdint.h>

#include "contract/formats.h"

namespace kv {

constexpr int16_t kHundfdeMinWidth = 12;
constexpr int16_t kHundfdeMaxWidth = 14;
constexpr int16_t kHundfdeDefaultWidth = 12;
constexpr int16_t kHundfmyMinWidth = 9;
constexpr int16_t kHundfmyDefaultWidth = 9;
constexpr int16_t kHundfdtMinWidth = 12;

// Whether the catalogue fixes any width of format k.
constexpr bool has_fixed_widths(int32_t k) { return k == kHundfde || k == kHundfmy || k == kHundfdt; }

// Puts the widths the catalogue fixes for format k in place of those the
// language data give; the others stay as they are.
template <typename Width>
constexpr void apply_fixed_widths(int32_t k, Width* min_width, Width* max_width, Width* default_width) {
  if (k == kHundfde) {
    *min_width = kHundfdeMinWidth;
    *max_width = kHundfdeMaxWidth;
    *default_width = kHundfdeDefaultWidth;
  } else if (k == kHundfmy) {
    *min_width = kHundfmyMinWidth;
    *default_width = kHundfmyDefaultWidth;
  } else if (k == kHundfdt) {
    *min_width = kHundfdtMinWidth;
  }
}

}  // namespace kv

#endif
