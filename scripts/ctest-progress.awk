# Reads CTest's output on standard input and tells it shortly, each line starting with prefix:
# each test as it ends, on one line (rewritten in place where rewrite is yes), the output of
# every test that did not pass, and the summary at the end. Exits 1 where CTest said any test failed or ran no test at all.
function say(text) {
    if (rewrite == "yes") {
        printf "\r\033[K%s", text
        pending = 1
    } else {
        print text
    }
}
function keep(text) {
    if (pending) { printf "\n"; pending = 0 }
    print text
}
# "  3/152 Test  #12: name ......   Passed    0.52 sec"
/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    line = $0
    sub(/^ +/, "", line)
    gsub(/ \.+ */, " ", line)
    gsub(/ +/, " ", line)
    failing = (line !~ / Passed [0-9.]+ sec$/)
    if (failing) { keep(prefix line); failed = 1 } else { say(prefix line) }
    next
}
/^ *Start +[0-9]+: / { failing = 0; next }
/tests passed, [0-9]+ tests? failed out of [0-9]+/ { summary = 1; keep(prefix $0); total = $NF; next }
/^No tests were found/ { keep(prefix $0); failed = 1; next }
summary && /The following tests FAILED|^\t/ { keep($0); next }
summary && /^Errors while running CTest/ { keep($0); next }
failing { keep($0) }
END {
    if (pending) printf "\n"
    if (!summary || total == 0) failed = 1
    exit failed
}
