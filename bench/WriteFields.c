/* The least that writing a stamp can cost: opens the file, reads the two 4-byte fields, writes
   them back where they were and flushes the file, as talmoor-stamp set does, without anything
   else. The floor that set is compared with.
   bench_write_fields FILE
   bench_write_fields --files0-from LIST   (each file of LIST in turn, the names read as they come) */
#include "NameList.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

enum { VersionOffset = 3143400, CheckOffset = 1414493, FieldSize = 4 };

static int CopyField(int file, off_t offset) {
    char field[FieldSize];
    return pread(file, field, FieldSize, offset) == FieldSize &&
           pwrite(file, field, FieldSize, offset) == FieldSize;
}

/* 0 when written and flushed, 1 otherwise. */
static int WriteFile(const char* path) {
    const int file = open(path, O_RDWR | O_CLOEXEC);
    if (file < 0) {
        perror(path);
        return 1;
    }
    const int written =
        CopyField(file, VersionOffset) && CopyField(file, CheckOffset) && fsync(file) == 0;
    return close(file) == 0 && written ? 0 : 1;
}

int main(int argc, char* argv[]) {
    if (argc == 3 && strcmp(argv[1], "--files0-from") == 0) {
        return ForEachListedName(argv[2], WriteFile);
    }
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE | --files0-from LIST\n", argv[0]);
        return 2;
    }
    return WriteFile(argv[1]);
}
