// The one-line-a-check report of the Windows test programs, which run under Wine without GoogleTest.
#pragma once

#include <cstdio>

inline int failures = 0;

inline void Check(bool passed, const char *what) {
  std::printf("%s %s\n", passed ? "ok  " : "FAIL", what);
  // Line by line, so that a check that never returns shows where it hangs.
  std::fflush(stdout);
  if (!passed)
    ++failures;
}
