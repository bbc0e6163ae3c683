// MAIN__: the main program, called once by the process entry.
#include "f2c.hpp"
#include "output.hpp"

namespace {

char format_10[] = "(1X,\002A IS \002,F6.3,\002 AND B IS \002,F6.3)";
cilist io_first = {0, 6, 0, format_10, 0};
cilist io_last = {0, 6, 0, format_10, 0};
char no_stop_text[] = "";

} // namespace

int MAIN__()
{
    real a = 5.6F;
    real b = 2.34F;
    write_pair(io_first, a, b);
    swap_(&a, &b);
    write_pair(io_last, a, b);
    s_stop(no_stop_text, 0);
}
