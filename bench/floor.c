/* The floor: the 116 bytes of output in one write(2), nothing else. */
#include <unistd.h>

static const char text[] = " A IS  5.600 AND B IS  2.340\n"
                           " C IS  5.600 AND D IS  2.340\n"
                           " C IS  2.340 AND D IS  5.000\n"
                           " A IS  2.340 AND B IS  5.000\n";

int main(void)
{
    return write(1, text, sizeof text - 1) == (ssize_t)(sizeof text - 1) ? 0 : 1;
}
