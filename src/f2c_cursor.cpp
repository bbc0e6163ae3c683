// libf2c's record cursor and high-water mark, for a libf2c that defines them
// narrower than it uses them (cmake/libf2c.cmake): on 32-bit Debian, its
// err.c defines them as a 4-byte off_t, and its other objects read and write
// them as glibc's 8-byte __off64_t, each write running over the next 4
// bytes. Defined here in full, they take the place of the library's.
#include "f2c.hpp"

#include <cstdint>

std::int64_t f__cursor = 0;
std::int64_t f__hiwater = 0;
