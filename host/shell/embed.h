#pragma once
// Compiles a file into the binary's read-only data at build time.

// Places the file at PATH (a string literal) between the symbols NAME_begin and NAME_end.
// clang-format off
#define SHELL_EMBED_FILE(NAME, PATH)                  \
  asm(".section .rodata\n"                            \
      ".global " #NAME "_begin\n"                     \
      ".type " #NAME "_begin, @object\n"              \
      #NAME "_begin:\n"                               \
      ".incbin \"" PATH "\"\n"                        \
      ".global " #NAME "_end\n"                       \
      #NAME "_end:\n"                                 \
      ".previous\n");                                 \
  extern "C" const unsigned char NAME##_begin[];      \
  extern "C" const unsigned char NAME##_end[]
// clang-format on
