/* The four lines through printf: the C library's own formatted output. */
#include <stdio.h>

int main(void)
{
    float a = 5.6f, b = 2.34f;

    printf(" A IS %6.3f AND B IS %6.3f\n", a, b);
    printf(" C IS %6.3f AND D IS %6.3f\n", a, b);
    printf(" C IS %6.3f AND D IS %6.3f\n", b, 5.0f);
    printf(" A IS %6.3f AND B IS %6.3f\n", b, 5.0f);
    return fflush(stdout) == 0 ? 0 : 1;
}
