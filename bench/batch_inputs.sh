# The fixed inputs of the batch measurements (bench/batch_throughput.sh,
# bench/batch_instructions.sh), sourced by them. The numeric date, the month
# name and the date and time run over the days of 1900 to 2100 (second
# counts on the same days with a time of day and milliseconds), in a fixed
# order that does not repeat a year nearby; the random mix is the
# cross-build check's generator (every format, widths 1 to 100, values over
# and beyond the whole range).
batch_inputs="numeric-date month-name date-and-time random-mix"

# make_batch_input WORK NAME LINES GENERATOR: WORK/NAME.txt of LINES lines,
# kept when it is already there with that many lines.
make_batch_input() {
  local work=$1 name=$2 lines=$3 generate=$4
  [ -s "$work/$name.txt" ] && [ "$(wc -l < "$work/$name.txt")" = "$lines" ] && return 0
  case "$name" in
    numeric-date | month-name | date-and-time)
      # Days -21914 (1900-01-01) to 51499 (2100-12-31).
      awk -v n="$lines" -v kind="$name" 'BEGIN {
        for (i = 0; i < n; i++) {
          day = -21914 + (i * 7919) % 73414
          if (kind == "numeric-date") print "HUNDFDD 11 0 " day
          else if (kind == "month-name") print "HUNDFMN 10 0 " day
          else printf "HUNDFDT 30 2 %.3f\n", day * 86400 + (i * 4801) % 86400 + (i % 1000) / 1000
        }
      }' > "$work/$name.txt" ;;
    random-mix)
      "$generate" "$lines" 20261220 > "$work/$name.txt" ;;
  esac
}
