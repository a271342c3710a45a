// The program's cases read no pixel back: Mesa may skip drawing.
extern "C" bool vtest_reads_pixels()
{
    return false;
}
