/*
 * Wraps stdio and POSIX calls so that tests can make a directory, exchange bytes through files and
 * clean up; a failed open comes back as an empty string or false.
 */
#include "testfiles.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <ftw.h>
#include <unistd.h>

std::string TempDirMake() {
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/vtrx-e2e-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated buffer.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

static int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

void TempDirRemove(const std::string& dir) {
  // FTW_DEPTH visits contents before their directory, since remove fails on a non-empty one;
  // FTW_PHYS keeps links from being followed.
  if (!dir.empty()) nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string FileRead(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool FileWrite(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first so that it runs even after a short write; buffered bytes may fail only
  // then.
  return fclose(f) == 0 && ok;
}

std::string StripCr(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}
