// Every file the tool writes, written whole or not at all.
//
// The bytes go to a temporary file of a name no other writer uses
// ("FILE.partial-PROCESS-N", created exclusively in FILE's folder, so that
// the rename stays on one file system); every write is checked, the stream
// flushed and its error flag tested before it is closed, the close checked,
// and only then is the temporary file renamed to FILE in one step. On any
// failure the temporary file is removed and FILE is as it was, and the
// error (FileError) is one line with the reason in the system's words, the
// same on both builds: "FILE: cannot write (No space left on device)".
// Writers of the same FILE at the same time each rename a whole file of
// their own: FILE ends as one of them wrote it, never a mixture.
//
// A size limit of the process (ulimit -f) is an ordinary write error
// ("File too large"): SIGXFSZ is ignored (kvhost::keep_write_errors).
// FILE may not be a folder, nor on Windows a device name ("nul.msg").
#ifndef KESTRVOL_CLI_COMMON_FILE_WRITER_H
#define KESTRVOL_CLI_COMMON_FILE_WRITER_H

#include <string>

namespace kvcli {

void write_file_whole(const std::string& path, const std::string& bytes);

}  // namespace kvcli

#endif
