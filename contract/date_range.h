// The values the layouts write, in host day counts, both limits included
// (8 January 1582 to the limit's day in the 21st millennium). A value outside
// is refused with stars; a date-and-time value is judged by its day.
#ifndef KESTRVOL_CONTRACT_DATE_RANGE_H
#define KESTRVOL_CONTRACT_DATE_RANGE_H

namespace kv {

constexpr double kFirstDay = -138054.0;
constexpr double kLastDay = 6589335.0;

}  // namespace kv

#endif
