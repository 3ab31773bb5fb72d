// The commands of kestrvol. Each takes main's argc and argv (the command
// name at argv[1]) and answers the exit status; a bad command line throws
// UsageError, an unusable file FileError (cli/common/args.h).
#ifndef KESTRVOL_CLI_COMMANDS_H
#define KESTRVOL_CLI_COMMANDS_H

namespace kvcli {

int run_show(int argc, char** argv);
int run_catalogue(int argc, char** argv);
int run_check(int argc, char** argv);
int run_batch(int argc, char** argv);
int run_init(int argc, char** argv);

}  // namespace kvcli

#endif
