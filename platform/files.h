// Files in the working directory.
#pragma once
#include <cstdint>
#include <string>

enum FileResult { FILE_OK = 0, FILE_MISSING, FILE_SHORT, FILE_ERROR };

// err value for a name that exists but is no regular file (a FIFO, a
// device, a directory): reading one could block or never end.
constexpr int kFileNotRegular = -1;

// Reads exactly size bytes from the start of the file. FILE_MISSING only
// when there is no such file; any other failure is FILE_ERROR with err set.
FileResult FileReadRecord(const char* name, uint8_t* data, int size, int* err);
// Writes the whole record to a new file of a unique name beside the
// target (created exclusively, never through a symlink, with the target's
// mode) and renames it over the target: the rename is the only step that
// touches the real name.
FileResult FileWriteRecord(const char* name, const uint8_t* data, int size, int* err);
// Opens a file for appending, creating it when missing; never through a
// symlink, never a FIFO or device. -1 with err set on failure.
int FileOpenAppend(const char* name, int* err);
// Opens a regular file for reading without blocking on a FIFO or a
// device; -1 with err set (kFileNotRegular for anything else).
int FileOpenRegular(const char* name, int* err);

// The run time's input/output error report: one line naming the file and
// the system's error, on the restored terminal; exits non-zero.
[[noreturn]] void IoErrorHalt(const char* name, int err);
