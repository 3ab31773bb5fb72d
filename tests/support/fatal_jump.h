// host_fatal does not return: a test that expects a fatal exit installs
// jump_out_of_fatal as the host's fatal handler and leaves with a jump back
// to where it called __builtin_setjmp(g_fatal_jump).
#ifndef KESTRVOL_TESTS_SUPPORT_FATAL_JUMP_H
#define KESTRVOL_TESTS_SUPPORT_FATAL_JUMP_H

#include <cstdint>

namespace kvtest {

inline void* g_fatal_jump[5];
inline void jump_out_of_fatal(int32_t, int32_t) { __builtin_longjmp(g_fatal_jump, 1); }

}  // namespace kvtest

#endif
