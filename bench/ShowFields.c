/* What talmoor-stamp show asks of the system for each file, in C and nothing else: a stat by path
   (so that a FIFO or device is refused before it is opened), the open, an fstat, the reader's
   lock on one byte far past any file's end (left out with --no-lock), the reads of the two fields
   and of the 64-byte MZ header (which tells a file that is no PE image), the close, and a line on
   standard output. The floor a batch of files is measured against, in time
   and in memory.
   bench_show_fields [--lock] FILE...
   bench_show_fields [--lock] --files0-from LIST   (the names read from LIST as they come) */
#define _GNU_SOURCE
#include "NameList.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { VersionOffset = 3143400, CheckOffset = 1414493, FieldSize = 4, HeaderSize = 64 };

static int32_t FieldValue(const unsigned char* bytes) {
    return (int32_t)((uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
                     (uint32_t)bytes[3] << 24);
}

static int ReaderLock(int file) {
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = INT64_MAX - 1;
    lock.l_len = 1;
    return fcntl(file, F_OFD_SETLK, &lock) == 0;
}

/* 0 when the stamp was read and told, 3 otherwise. */
static int ShowFile(const char* path, int lock) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        return 3;
    }
    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        return 3;
    }
    unsigned char version[FieldSize];
    unsigned char check[FieldSize];
    unsigned char header[HeaderSize];
    const int read = fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
                     (!lock || ReaderLock(file)) &&
                     pread(file, version, FieldSize, VersionOffset) == FieldSize &&
                     pread(file, check, FieldSize, CheckOffset) == FieldSize &&
                     pread(file, header, HeaderSize, 0) == HeaderSize;
    close(file);
    if (!read) {
        return 3;
    }
    printf("%s: version %d, check %d, %s\n", path, FieldValue(version), FieldValue(check),
           header[0] == 'M' && header[1] == 'Z' ? "MZ" : "no PE image");
    return 0;
}

static int Locking = 0;

static int ShowListed(const char* path) {
    return ShowFile(path, Locking);
}

int main(int argc, char* argv[]) {
    Locking = argc >= 2 && strcmp(argv[1], "--lock") == 0;
    int status = 0;
    const int first = Locking ? 2 : 1;
    if (argc == first + 2 && strcmp(argv[first], "--files0-from") == 0) {
        status = ForEachListedName(argv[first + 1], ShowListed);
    } else {
        for (int index = first; index < argc; ++index) {
            if (ShowFile(argv[index], Locking) != 0) {
                status = 3;
            }
        }
    }
    return fflush(stdout) == 0 ? status : 3;
}
