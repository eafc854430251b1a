/* The plain C loop for a PE CheckSum: reads the file from start to end in blocks of 128 KiB, as
   cat does, and adds up its 16-bit little-endian words one at a time, with end-around carry at
   the end. What talmoor-stamp show's reading of a CheckSum is compared with, beside cat.
   bench_sum_words FILE */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

enum { BlockSize = 128 * 1024 };

int main(int argc, char* argv[]) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        perror(argv[1]);
        return 1;
    }
    static unsigned char block[BlockSize];
    uint64_t total = 0;
    ssize_t got;
    while ((got = read(file, block, BlockSize)) > 0) {
        for (ssize_t at = 0; at + 1 < got; at += 2) {
            total += (uint32_t)block[at] | (uint32_t)block[at + 1] << 8;
        }
        if (got % 2 != 0) {
            total += block[got - 1];
        }
    }
    close(file);
    if (got < 0) {
        perror(argv[1]);
        return 1;
    }
    printf("%u\n", (unsigned)(total == 0 ? 0 : (total - 1) % 0xFFFF + 1));
    return 0;
}
