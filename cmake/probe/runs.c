/* Built with the 32-bit flags at configure time: if it runs, so do the tests. */
int main(void) { return sizeof(void*) == 4 ? 0 : 1; }
