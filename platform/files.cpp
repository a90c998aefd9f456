#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/terminal.h"

static std::string filesDirectory;  // empty: the working directory
static std::string refusedFolder;   // the folder the last new file could not be made in

// mkdir -p: each missing folder on the way, with the umask's mode.
static int MakeDirectories(const std::string& dir) {
  for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
    std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    if (at == std::string::npos) return 0;
  }
}

bool FilesUseDirectory(const std::string& dir, std::string* message) {
  filesDirectory.clear();
  if (dir.empty()) return true;
  int err = MakeDirectories(dir);
  struct stat st;
  if (err == 0 && stat(dir.c_str(), &st) != 0) err = errno;
  if (err == 0 && !S_ISDIR(st.st_mode)) err = ENOTDIR;
  if (err != 0) {
    *message = "Cannot keep the game's files in " + dir + ": " + std::strerror(err);
    return false;
  }
  filesDirectory = dir;
  while (filesDirectory.size() > 1 && filesDirectory.back() == '/') filesDirectory.pop_back();
  return true;
}

std::string FilePath(const char* name) {
  if (filesDirectory.empty() || name[0] == '/') return name;
  return filesDirectory + "/" + name;
}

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

static int OpenNoIntr(const char* name, int flags, mode_t mode) {
  int fd;
  do fd = open(name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// fd when it is a regular file (made blocking again), else -1 with err.
static int KeepIfRegular(int fd, int* err) {
  struct stat st;
  int r = fstat(fd, &st);
  if (r != 0 || !S_ISREG(st.st_mode)) {
    *err = r != 0 ? errno : kFileNotRegular;
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// O_NONBLOCK so that opening a FIFO does not wait for a writer; cleared
// once the file is known to be regular.
int FileOpenRegular(const char* name, int* err) {
  int fd = OpenNoIntr(FilePath(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  return KeepIfRegular(fd, err);
}

FileResult FileReadRecord(const char* name, uint8_t* data, int size, int* err) {
  *err = 0;
  int fd = FileOpenRegular(name, err);
  if (fd < 0) return *err == ENOENT ? FILE_MISSING : FILE_ERROR;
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

// The folder part of name, for its fsync: "." when it has none.
static std::string FolderOf(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (!slash) return ".";
  if (slash == name) return "/";
  return std::string(name, static_cast<size_t>(slash - name));
}

// A name beside the target nobody else can have planted: O_EXCL fails
// on anything already there, symlinks included, so a fresh name is tried.
static int CreateUniqueBeside(const char* name, std::string* temp) {
  static unsigned counter;
  for (int attempt = 0; attempt < 100; attempt++) {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%lx%x.tmp", static_cast<int>(getpid()),
                  static_cast<unsigned long>(t.tv_nsec), counter++);
    *temp = std::string(name) + suffix;
    int fd = OpenNoIntr(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    int e = errno;
    refusedFolder = fd < 0 && e != EEXIST ? FolderOf(name) : "";
    errno = e;
    if (fd >= 0 || e != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

FileResult FileWriteRecord(const char* shortName, const uint8_t* data, int size, int* err) {
  *err = 0;
  std::string path = FilePath(shortName);
  const char* name = path.c_str();
  std::string temp;
  int fd = CreateUniqueBeside(name, &temp);
  if (fd < 0) {
    *err = errno;
    return FILE_ERROR;
  }
  // The record keeps the mode the user gave it; a new one gets the umask's.
  struct stat st;
  bool ok = true;
  if (stat(name, &st) == 0 && S_ISREG(st.st_mode) && fchmod(fd, st.st_mode & 07777) != 0) ok = false;
  ok = ok && WriteAll(fd, data, size) && fsync(fd) == 0;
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
  // The rename itself survives a crash once the folder is on disk.
  int dir = OpenNoIntr(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return FILE_OK;
}

int FileOpenAppend(const char* name, int* err) {
  int fd = OpenNoIntr(FilePath(name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  return KeepIfRegular(fd, err);
}

static const char* ErrorText(int err) {
  if (err == kFileNotRegular) return "not a regular file";
  return err ? std::strerror(err) : "file too short";
}

// The folder itself, when it is what refused: a player who keeps the
// files elsewhere must see which folder to fix.
static std::string UnwritableFolderNote(int err) {
  if (refusedFolder.empty() || (err != EACCES && err != EROFS && err != EPERM)) return "";
  std::string folder = refusedFolder;
  char here[4096];
  if (folder == "." && getcwd(here, sizeof here)) folder = here;
  return " (the directory " + folder + " cannot be written)";
}

void IoErrorHalt(const char* name, int err) {
  TerminalClose();
  std::string path = FilePath(name);
  std::fprintf(stderr, "I/O error on %s: %s%s\n", path.c_str(), ErrorText(err), UnwritableFolderNote(err).c_str());
  std::fflush(stderr);
  _exit(kExitFailure);
}
