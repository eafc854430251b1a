#pragma once
// strace, through which POSIX tests make a real program's system calls fail or stall and read
// which calls it made.

#include "ChildProcess.h"
#include "FolderFixture.h"

#include <filesystem>
#include <string>
#include <vector>

// Runs the command (a program, then its arguments) under strace, which writes its log to `log`;
// `options` are strace's own, before the command: "-f", "-y", or "-e"
// "inject=pwrite64:error=EIO:when=2".
TChildRun RunUnderStrace(const std::filesystem::path& log, const std::vector<std::string>& options,
                         const std::vector<std::string>& command,
                         const TChildSetup& setup = WithoutLeakCheck);

// The fixture of the tests that run programs under strace: a fresh folder, and the test skipped
// where strace is not installed.
class StraceFixture : public FolderFixture {
protected:
    void SetUp() override;
};
