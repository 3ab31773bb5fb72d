// The routine table, in the order the language data number the routines.
#include "layouts/layouts.h"

namespace kv {

const LayoutRoutine kLayoutRoutines[kRoutineCount] = {
    layout_numeric_ymd,       layout_month_abbrev_date, layout_weekday_number, layout_word_date,
    layout_weekday_word_date, layout_month_name,        layout_month_year,     layout_date_time,
    layout_weekday_name,      layout_numeric_dmy,
};

}  // namespace kv
