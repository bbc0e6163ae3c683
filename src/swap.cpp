// swap_: exchange two caller's variables through an integer temporary.
#include "f2c.hpp"
#include "output.hpp"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

char format_11[] = "(1X,\002C IS \002,F6.3,\002 AND D IS \002,F6.3)";
cilist io_entry = {0, 6, 0, format_11, 0};
cilist io_exit = {0, 6, 0, format_11, 0};

// Truncate toward zero, as the language's conversion does whatever the
// rounding mode. That conversion is undefined outside integer's range, so
// NaN gives 0 and anything beyond the range saturates to its nearer end.
integer truncate(real x)
{
    constexpr real limit = 2147483648.0F; // 2^31, exact in binary32
    if (std::isnan(x))
        return 0;
    if (x >= limit)
        return std::numeric_limits<integer>::max();
    if (x < -limit)
        return std::numeric_limits<integer>::min();
    return static_cast<integer>(x);
}

} // namespace

void swap_(real *c, real *d)
{
    write_pair(io_entry, *c, *d);
    const integer itemp = truncate(*c);
    // d's bits, as they are: an assignment would go through an x87 register
    // on i386, which quiets a signaling NaN. memmove, as c and d may be one.
    std::memmove(c, d, sizeof *c);
    *d = static_cast<real>(itemp);
    write_pair(io_exit, *c, *d);
}
