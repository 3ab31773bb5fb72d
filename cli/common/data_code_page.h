// The code page of a messages file: the one its first line declares
// ("# encoding: ISO-8859-1"), the one --encoding names, or ISO-8859-2, and
// the host's mapping table that follows from it.
#ifndef KESTRVOL_CLI_COMMON_DATA_CODE_PAGE_H
#define KESTRVOL_CLI_COMMON_DATA_CODE_PAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "cli/common/codepage.h"

namespace kvcli {

// The code page of data that declare none and are given none.
extern const char kDefaultEncoding[];

// The declaration: a first line (after a UTF-8 byte-order mark, if any)
// that is exactly this prefix and a code page name, blanks and a "\r"
// after it allowed. It is a comment to the host's reader.
extern const char kEncodingDeclaration[];  // "# encoding: "

// The declaration line for a code page, without its line end.
std::string encoding_declaration(const CodePage& code_page);

// The name a file's bytes declare, "" when the first line is no
// declaration.
std::string declared_encoding(const std::string& bytes);

// The code page of a messages file: the declared one, else the given one
// (--encoding; "" when none is given), else kDefaultEncoding. Throws
// UsageError when both are there and differ ("FILE: --encoding X, but the
// file declares Y ..."), FileError "FILE:1:COLUMN: ..." for a declared name
// that is no code page, CodePageError for a given one.
const CodePage& settle_code_page(const std::string& bytes, const std::string& file,
                                 const std::string& given);

// The mapping table the replacement host lower-cases the data's text by:
// the one place where it is chosen. A host's own table (--mapping-table,
// host_table not null) wins; else the code page's own (CodePage::lower_case).
const uint8_t* host_mapping_table(const CodePage& code_page,
                                  const std::vector<uint8_t>* host_table = nullptr);

}  // namespace kvcli

#endif
