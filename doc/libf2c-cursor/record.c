/* One formatted record through libf2c, as f2c translates
 *       WRITE (6, '(2F6.3)') 1.5, 2.34
 * Expected output: " 1.500 2.340" and a newline.
 * Build: cc record.c -lf2c -lm (libf2c's own main calls MAIN__). */
#include <f2c.h>

int s_wsfe(cilist *);
int do_fio(ftnint *, char *, ftnlen);
int e_wsfe(void);

int MAIN__(void)
{
    static cilist io = {0, 6, 0, "(2F6.3)", 0};
    static ftnint one = 1;
    static real x[2] = {1.5f, 2.34f};

    s_wsfe(&io);
    do_fio(&one, (char *)&x[0], (ftnlen)sizeof(real));
    do_fio(&one, (char *)&x[1], (ftnlen)sizeof(real));
    e_wsfe();
    return 0;
}
