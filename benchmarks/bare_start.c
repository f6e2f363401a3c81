/* The reference for a program start: a C program that does nothing. */
int main(void) { return 0; }
