/* The floors' reading of a list of NUL-ended names (--files0-from LIST, "-" for standard input),
   one name at a time as getdelim gives it, as a C program would. */
#ifndef TALMOOR_BENCH_NAME_LIST_H
#define TALMOOR_BENCH_NAME_LIST_H

#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Calls each(name) for every name of the list; gives the highest status each gave, or 3 when the
   list cannot be opened. */
static int ForEachListedName(const char* list, int (*each)(const char* name)) {
    FILE* names = strcmp(list, "-") == 0 ? stdin : fopen(list, "rb");
    if (names == NULL) {
        perror(list);
        return 3;
    }
    char* name = NULL;
    size_t room = 0;
    int status = 0;
    ssize_t length;
    while ((length = getdelim(&name, &room, '\0', names)) > 0) {
        const int own = each(name);
        status = own > status ? own : status;
    }
    free(name);
    if (names != stdin) {
        fclose(names);
    }
    return status;
}

#endif
