// The module on the replacement host for the commands that load it: the
// host options, the bundled language data and the session.
#ifndef KESTRVOL_CLI_COMMON_SESSION_H
#define KESTRVOL_CLI_COMMON_SESSION_H

#include <cstdint>
#include <string>
#include <vector>

#include "contract/work_area.h"
#include "cli/common/args.h"
#include "cli/common/conversion.h"
#include "host/messages.h"
#include "host/module_on_host.h"

namespace kvcli {

// Options every command that loads the module takes.
struct HostOptions {
  std::string messages;  // empty: the bundled data
  // --input-encoding: empty, the file's bytes as they stand; "UTF-8", the
  // file is converted to the data's code page as it is read.
  std::string input_encoding;
  // --encoding, the data's code page; "" when not given (show and check
  // take it with the text options and copy it here).
  std::string encoding;
  int highest_language = 13;
  bool double_byte = false;
  std::string module;    // empty: the module of this build
  // --mapping-table: a file of the host's own character mapping table (256
  // bytes), which the replacement host then hands the module in place of
  // its own; empty: the replacement host's.
  std::string mapping_table;
};
// Takes --messages, --input-encoding, --highest-language, --double-byte,
// --mapping-table and --module.
bool take_host_option(Args& args, HostOptions* options);
extern const char kHostOptionsHelp[];
// The lines of kHostOptionsHelp on --input-encoding alone.
extern const char kInputEncodingHelp[];

// The command line of a command that takes the host options, --encoding
// (the data's code page, for --input-encoding) and nothing else. Answers
// false when --help was asked for: the help (the command's text, then the
// options') is written and the command is done.
bool read_host_options_only(Args& args, const char* help, HostOptions* options);

// The bundled data: KESTRVOL_DATA, else data/languages.msg next to the
// folder of the program (build/<kind>/data/languages.msg).
std::string bundled_data_path();
// Reads a messages file, converted from UTF-8 to its code page first when
// options.input_encoding says so; the code page is settled by
// settle_code_page (data_code_page.h) from the file's declaration and
// options.encoding, and given in *code_page when that is not null. Throws
// FileError with a one-line reason ("FILE:LINE:COLUMN: U+0151 "ő" is not
// in ISO-8859-1" for a character the code page lacks), UsageError for an
// --input-encoding, a code page or an --encoding that disagrees with the
// declaration.
kvhost::MessageTable read_messages(const std::string& path, const HostOptions& options,
                                   const CodePage** code_page = nullptr);

// The host's own character mapping table that --mapping-table names (a file
// of exactly 256 bytes, else FileError); empty without the option.
constexpr size_t kMappingTableSize = 256;
std::vector<uint8_t> read_mapping_table(const HostOptions& options);

// The module loaded on a host (kvhost::ModuleOnHost), with its catalogue
// and routines and the WorkArea of the language data. The commands read the
// module's WorkArea, whose layout is this build's: a module whose image
// information names another release or build text than the tool's is
// refused (FileError).
class Session {
 public:
  // Loads the module; throws FileError when it cannot be loaded or started.
  explicit Session(const HostOptions& options);
  kvhost::Host& host() { return loaded_.host(); }
  // Hands the messages to the host in a fresh task environment and makes the
  // catalogue calls there (types 1 and 2); throws FileError when the module
  // answers with no catalogue.
  void load(kvhost::MessageTable messages);
  const kv::FormatDescriptor& descriptor(int format) const { return loaded_.descriptor(format); }
  kv::LayoutRoutine routine(int format) const { return loaded_.routine(format); }
  // What the module made of the language data in the current environment.
  const kv::WorkArea& area() const { return *area_; }
  // The host's own mapping table of the options (read_mapping_table), or
  // null: host_mapping_table then gives the code page's.
  const std::vector<uint8_t>* host_table() const {
    return host_table_.empty() ? nullptr : &host_table_;
  }
  // One layout call: the field gets width bytes; answers the status.
  uint32_t format(int format, int32_t width, int32_t decimals, double value, uint8_t* field) {
    return loaded_.format(format, width, decimals, value, field);
  }

 private:
  kvhost::ModuleOnHost loaded_;
  const kv::WorkArea* area_ = nullptr;
  std::vector<uint8_t> host_table_;
};

// The host set for data in a code page: its mapping table
// (host_mapping_table) and, for a double-byte code page or --double-byte,
// double-byte text. Before the data are loaded.
void use_code_page(Session& session, const CodePage& code_page, const HostOptions& options);

// The messages the options name (or the bundled data), loaded, on a host
// set for their code page (use_code_page), which is answered. Data with
// which the module formats without one complete language (neither the
// language it reads first nor the fallback language has all its messages)
// are refused with a FileError naming the missing messages. Data with which
// the module falls back to language 0 because the language it reads first
// lacks messages give one warning line on standard error naming them.
const CodePage& load_language_data(Session& session, const HostOptions& options);


}  // namespace kvcli

#endif
