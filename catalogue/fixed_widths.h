// The widths the catalogue fixes whatever the language data say: HUNDFDE's
// three widths, HUNDFMY's smallest and default width and HUNDFDT's smallest
// width. The handler writes them into the descriptors; the tool's data
// tools read them from here.
#ifndef KESTRVOL_CATALOGUE_FIXED_WIDTHS_H
#define KESTRVOL_CATALOGUE_FIXED_WIDTHS_H

#include <stdint.h>

namespace kv {

constexpr int16_t kHundfdeMinWidth = 12;
constexpr int16_t kHundfdeMaxWidth = 14;
constexpr int16_t kHundfdeDefaultWidth = 12;
constexpr int16_t kHundfmyMinWidth = 9;
constexpr int16_t kHundfmyDefaultWidth = 9;
constexpr int16_t kHundfdtMinWidth = 12;

}  // namespace kv

#endif
