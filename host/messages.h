// Messages files: message table 154, the language data, read from disk.
//
// Format: lines separated by "\n"; an empty line or one beginning with "#" is
// ignored; every other line is N:TEXT, N the decimal message number and TEXT
// every byte after the first ":" to the line end (a "\r" just before "\n" is
// dropped), taken as it stands. A malformed line or a number given twice is
// an error naming the file and line.
//
// Limits: a file of more than kMessagesFileLimit bytes is refused as a
// whole (so a file with no end, /dev/zero, is read only that far), and a
// line of more than kMessagesLineLimit bytes (not counting its line end) is
// an error naming the file and line. The line limit also keeps every text
// far below 2^31 bytes, the most the message service can hand on.
#ifndef KESTRVOL_HOST_MESSAGES_H
#define KESTRVOL_HOST_MESSAGES_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kvhost {

using MessageTable = std::map<int32_t, std::string>;
constexpr size_t kMessagesFileLimit = size_t{16} << 20;  // 16 MiB
constexpr size_t kMessagesLineLimit = size_t{64} << 10;  // 64 KiB

// Parses the bytes of a messages file. On error returns false and sets
// *error to one line "FILE:LINE: reason".
bool parse_messages(const std::string& bytes, const std::string& file_name, MessageTable* out,
                    std::string* error);
// Reads the first count bytes of a file (all of a shorter one); an
// unreadable file or a folder is an error "FILE: reason".
bool read_file_prefix(const std::string& path, size_t count, std::string* bytes,
                      std::string* error);
// Reads a file's bytes within kMessagesFileLimit; an unreadable file, a
// folder or a larger file is an error "FILE: reason".
bool read_messages_file(const std::string& path, std::string* bytes, std::string* error);
// Reads and parses a file; an unreadable file is an error too.
bool load_messages_file(const std::string& path, MessageTable* out, std::string* error);

}  // namespace kvhost

#endif
