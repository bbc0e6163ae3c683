// libf2c's record cursor and high-water mark in the 8 bytes that its objects
// read and write, in place of its own 4-byte ones, for a libf2c that has
// those (cmake/libf2c.cmake says why and where).
#include "f2c.hpp"

#include <cstdint>

std::int64_t f__cursor = 0;
std::int64_t f__hiwater = 0;
