/* The least a C program does: the loader maps the C library and returns. CliCopyBench times it
   beside EmptyCxx to learn what loading the shared C++ runtime costs. */
int main(void)
{
    return 0;
}
