// The formats' names as text: the catalogue's eight bytes
// (contract/formats.h) without their padding, for messages, requests and
// case files.
#ifndef KESTRVOL_HOST_FORMAT_NAMES_H
#define KESTRVOL_HOST_FORMAT_NAMES_H

#include <string>

namespace kvhost {

// The name of a format (catalogue index 0 to 8) as a C string, "HUNDFDD"
// ... "HUNDFDWN".
const char* format_name(int format);
// Index of a format name, or -1.
int format_index(const std::string& name);

}  // namespace kvhost

#endif
