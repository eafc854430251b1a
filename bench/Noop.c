/* A C program that does nothing: the floor of any process's start, what talmoor-stamp show is
   compared with. */
int main(void) {
    return 0;
}
