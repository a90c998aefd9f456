// The game's files: in the working directory, or in the one the player
// named for them.
#pragma once
#include <cstdint>
#include <string>

enum FileResult { FILE_OK = 0, FILE_MISSING, FILE_SHORT, FILE_ERROR };

// err value for a name that exists but is no regular file (a FIFO, a
// device, a directory): reading one could block or never end.
constexpr int kFileNotRegular = -1;

// Keeps the game's files in dir from now on, creating it (and its
// parents) when missing. false with message naming the directory when it
// cannot be made or is no directory. An empty dir: the working directory.
bool FilesUseDirectory(const std::string& dir, std::string* message);
// Where a file of that name is kept: the name itself in the working
// directory, else inside the files' directory. Absolute names stay.
std::string FilePath(const char* name);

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
// the system's error, on the restored terminal; exits non-zero. When the
// folder that holds the file cannot be written, the line names it too.
[[noreturn]] void IoErrorHalt(const char* name, int err);
