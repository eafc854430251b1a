#pragma once
// Reading and writing the version stamp inside a client executable. Each call opens the file,
// touches only the two 4-byte stamp fields and closes it again before it returns.

#include "StampFields.h"
#include "StampOutcome.h"
#include "VersionStamp.h"

#include <filesystem>

// Reads both fields, never half of a write by this program's writers: a stamp that does not add
// up, as one between a writer's two fields does not, is read again under a reader's lock, once
// any writer of this program that holds the file is done (waited for as long as a second writer
// would wait). Other readers and other programs are never waited for, nor kept waiting.
TStampOutcome ReadStamp(const std::filesystem::path& path, TVersionStamp& stamp);

// Reads the file's stamp and writes `stamp` over whatever it holds through the same open
// descriptor, holding an advisory lock from the read to the flush; nothing is written after a
// failed read. A second writer waits a few seconds for the lock, then fails to open the file
// (TStampError::FileLocked). Room for both fields is made before either is written, termination
// signals wait until the stamp is whole, a failed write puts back the old bytes of every field it
// may have touched and the outcome tells what the file then holds, and the file's length is
// checked again after the writes.
TStampOutcome WriteStamp(const std::filesystem::path& path, const TVersionStamp& stamp);
