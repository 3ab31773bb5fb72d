# to_closed_pipe FIFO COMMAND...: runs COMMAND with its standard output a
# pipe that no one reads and no one will: the reading end is closed before
# COMMAND starts, so its first write fails (EPIPE) whatever the timing and
# however little it writes. FIFO is a path for the named pipe (made and
# removed here). Returns COMMAND's status. Sourced by the tool's tests.
to_closed_pipe() {
  local fifo=$1 reader writer status
  shift
  rm -f "$fifo"
  mkfifo "$fifo" || return 125
  # Opened for reading and writing first, so the writing end opens at once;
  # then the only reading end is closed.
  exec {reader}<> "$fifo"
  exec {writer}> "$fifo"
  exec {reader}<&-
  "$@" >&"$writer" {writer}>&-
  status=$?
  exec {writer}>&-
  rm -f "$fifo"
  return $status
}
