// Files in the working directory.
#pragma once
#include <cstdint>
#include <string>

enum FileResult { FILE_OK = 0, FILE_MISSING, FILE_SHORT, FILE_ERROR };

// Reads exactly size bytes from the start of the file.
FileResult FileReadRecord(const char* name, uint8_t* data, int size, int* err);
// Writes the whole record through a temporary file renamed over the old.
FileResult FileWriteRecord(const char* name, const uint8_t* data, int size, int* err);

// The run time's input/output error report: one line naming the file and
// the system's error, on the restored terminal; exits non-zero.
[[noreturn]] void IoErrorHalt(const char* name, int err);
