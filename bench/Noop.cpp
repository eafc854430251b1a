// A process that does nothing: the floor of start-up system calls for a C++ program.
int main() {
    return 0;
}
