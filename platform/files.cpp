#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/terminal.h"

static int ReadAll(int fd, uint8_t* data, int size) {
  int got = 0;
  while (got < size) {
    ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? -1 : got;
    got += static_cast<int>(n);
  }
  return got;
}

FileResult FileReadRecord(const char* name, uint8_t* data, int size, int* err) {
  *err = 0;
  int fd = open(name, O_RDONLY);
  if (fd < 0) {
    *err = errno;
    return FILE_MISSING;
  }
  int got = ReadAll(fd, data, size);
  int saved = errno;
  close(fd);
  if (got < 0) {
    *err = saved;
    return FILE_ERROR;
  }
  if (got < size) return FILE_SHORT;
  return FILE_OK;
}

static bool WriteAll(int fd, const uint8_t* data, int size) {
  int done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<int>(n);
  }
  return true;
}

FileResult FileWriteRecord(const char* name, const uint8_t* data, int size, int* err) {
  std::string temp = std::string(name) + ".tmp";
  *err = 0;
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    *err = errno;
    return FILE_ERROR;
  }
  bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
  if (!ok) *err = errno ? errno : EIO;
  if (close(fd) != 0 && ok) {
    ok = false;
    *err = errno;
  }
  if (ok && rename(temp.c_str(), name) != 0) {
    ok = false;
    *err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return FILE_ERROR;
  }
  return FILE_OK;
}

void IoErrorHalt(const char* name, int err) {
  TerminalClose();
  std::fprintf(stderr, "I/O error on %s: %s\n", name, err ? std::strerror(err) : "file too short");
  std::fflush(stderr);
  _exit(2);
}
