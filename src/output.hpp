// Standard output, as the program's routines write it (output.cpp).
#pragma once

#include "f2c.hpp"

// One output record of two single-precision items under the format of
// `record`.
void write_pair(cilist &record, real &first, real &second);

// The end of standard output, run by exit(): flushes and closes it, and
// checks both. A failure, here or in any record, ends the run with one line
// on standard error and status 1.
void close_stdout();
