// check's finding on word dates that run the month name into the day
// ("2010 Januar11."): for every format, at every width its descriptor
// allows, the text the module's layout code composes for every sample date
// (MonthNameGlue, cli/authoring/suggest.h). The month abbreviation
// straight before the day is routine 1's layout and the word dates'
// compact form, and no finding.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/authoring/suggest.h"
#include "cli/check/language.h"
#include "layouts/tool_steps.h"

namespace kvcli {
namespace check {

void glued_findings(LanguageFindings& lang, const LoadedLanguage& loaded, int k) {
  const int r = loaded.area.parameters[k][0];
  if (r < 0 || r >= kv::kRoutineCount || r == kv::kRoutineDateTime) return;
  const kv::FormatDescriptor& d = lang.session().descriptor(k);
  const int low = std::max<int>(1, d.min_width);
  const int high = std::min<int>(d.max_width, kWidestSearched);
  // Consecutive glued widths make one finding, with the first date's text.
  const MonthNameGlue glue(loaded.area);
  int from = -1;
  std::string example;
  const auto close = [&](int end) {
    if (from < 0) return;
    const std::string where =
        from == end ? "width " + std::to_string(end)
                    : "widths " + std::to_string(from) + " to " + std::to_string(end);
    lang.at_format(k, "", where + (from == end ? " runs" : " run") + " the month name into the day (" + example +
                              "): a reader takes it for a typing error; start the layout that "
                              "writes the month name at a width that keeps the blank (kestrvol "
                              "check --suggest computes such settings)");
    from = -1;
  };
  for (int w = low; w <= high; ++w) {
    bool glued = false;
    for (int i = 0; i < kSampleCount && !glued; ++i) {
      const Sample s = sample_at(i);
      if (!glue.glued(loaded.mapping, r, w, s)) continue;
      glued = true;
      if (from < 0) {
        uint8_t text[kv::kFieldTextSize];
        const int32_t n = kv::compose_layout(r, loaded.area, loaded.mapping, sample_date(s), w, text);
        example = quoted(lang.converter(), text, static_cast<size_t>(n));
      }
    }
    if (glued && from < 0) from = w;
    if (!glued) close(w - 1);
  }
  close(high);
}

}  // namespace check
}  // namespace kvcli
