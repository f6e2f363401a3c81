/* The C library's file calls, passed through the kill seam
   (kill_seam_test_support.h) on their way: linked into a test program, these
   definitions stand in front of the library's own, which they call through
   dlsym(RTLD_NEXT). Written in C, so that each has exactly the library's
   declaration. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Counts the call when the seam is armed and the call qualifies, reports it, and may end the
   process before the real call. changesFiles says whether the call alters what the folders hold. */
void kill_seam_before(const char* name, const char* path, int changesFiles);
/* Runs after the real call has returned, and ends the process when that call was the chosen one
   and the kill comes after it. */
void kill_seam_after(void);

/* dlsym gives an object pointer; it is copied into the function pointer,
   as POSIX allows. */
#define REAL(type, name, ...)                   \
  static type (*real)(__VA_ARGS__);             \
  if (!real) {                                  \
    void* const found = dlsym(RTLD_NEXT, name); \
    memcpy(&real, &found, sizeof real);         \
  }

/* Keeps errno as the library set it: the seam's own work may change it. */
#define PASS(result)        \
  do {                      \
    const int kept = errno; \
    kill_seam_after();      \
    errno = kept;           \
    return result;          \
  } while (0)

/* An open counts as changing only when it may create or empty a file: O_WRONLY|O_CREAT gives 1, a
   plain O_RDWR gives 0. */
static int creates(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0; }

/* The mode is read from the variable arguments only when the flags say the caller passed one;
   otherwise 0 is used and nothing past flags is read. */
static mode_t modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(arguments, mode_t) : 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  /* Read while the va_list is still valid, before the seam runs; the value is then handed to the
     real open in every case. */
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  /* The pointer is static, so dlsym runs on the first call only; RTLD_NEXT finds the definition
     that follows this one, the library's own. */
  REAL(int, "open", const char*, int, ...);
  /* Told before the call, so a kill at the Before moment leaves the file as it was. */
  kill_seam_before("open", path, creates(flags));
  const int result = real(path, flags, mode);
  /* Hands back the library's result and errno once the seam's After check has passed. */
  PASS(result);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  REAL(int, "openat", int, const char*, int, ...);
  kill_seam_before("openat", path, creates(flags));
  const int result = real(folder, path, flags, mode);
  PASS(result);
}

ssize_t write(int fd, const void* data, size_t size) {
  REAL(ssize_t, "write", int, const void*, size_t);
  /* Descriptor calls have no path, so their report line ends in an empty name; every write counts
     as changing, whatever its size. */
  kill_seam_before("write", NULL, 1);
  const ssize_t result = real(fd, data, size);
  PASS(result);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  REAL(ssize_t, "pwrite", int, const void*, size_t, off_t);
  kill_seam_before("pwrite", NULL, 1);
  const ssize_t result = real(fd, data, size, at);
  PASS(result);
}

int ftruncate(int fd, off_t size) {
  REAL(int, "ftruncate", int, off_t);
  kill_seam_before("ftruncate", NULL, 1);
  const int result = real(fd, size);
  PASS(result);
}

ssize_t copy_file_range(int in, off_t* inAt, int out, off_t* outAt, size_t size,
                        unsigned int flags) {
  REAL(ssize_t, "copy_file_range", int, off_t*, int, off_t*, size_t, unsigned int);
  kill_seam_before("copy_file_range", NULL, 1);
  const ssize_t result = real(in, inAt, out, outAt, size, flags);
  PASS(result);
}

int fchmod(int fd, mode_t mode) {
  REAL(int, "fchmod", int, mode_t);
  kill_seam_before("fchmod", NULL, 1);
  const int result = real(fd, mode);
  PASS(result);
}

int rename(const char* from, const char* to) {
  REAL(int, "rename", const char*, const char*);
  /* The destination is reported: it is the name that the call creates or replaces. */
  kill_seam_before("rename", to, 1);
  const int result = real(from, to);
  PASS(result);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  REAL(int, "renameat", int, const char*, int, const char*);
  kill_seam_before("renameat", to, 1);
  const int result = real(fromFolder, from, toFolder, to);
  PASS(result);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  REAL(int, "renameat2", int, const char*, int, const char*, unsigned int);
  kill_seam_before("renameat2", to, 1);
  const int result = real(fromFolder, from, toFolder, to, flags);
  PASS(result);
}

int link(const char* from, const char* to) {
  REAL(int, "link", const char*, const char*);
  kill_seam_before("link", to, 1);
  const int result = real(from, to);
  PASS(result);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  REAL(int, "linkat", int, const char*, int, const char*, int);
  kill_seam_before("linkat", to, 1);
  const int result = real(fromFolder, from, toFolder, to, flags);
  PASS(result);
}

int unlink(const char* path) {
  REAL(int, "unlink", const char*);
  kill_seam_before("unlink", path, 1);
  const int result = real(path);
  PASS(result);
}

int unlinkat(int folder, const char* path, int flags) {
  REAL(int, "unlinkat", int, const char*, int);
  kill_seam_before("unlinkat", path, 1);
  const int result = real(folder, path, flags);
  PASS(result);
}

int mkdirat(int folder, const char* path, mode_t mode) {
  REAL(int, "mkdirat", int, const char*, mode_t);
  kill_seam_before("mkdirat", path, 1);
  const int result = real(folder, path, mode);
  PASS(result);
}

int fsync(int fd) {
  REAL(int, "fsync", int);
  /* Flushes and closes pass 0: they count only when all calls are counted, since the folders hold
     the same after them. */
  kill_seam_before("fsync", NULL, 0);
  const int result = real(fd);
  PASS(result);
}

int fdatasync(int fd) {
  REAL(int, "fdatasync", int);
  kill_seam_before("fdatasync", NULL, 0);
  const int result = real(fd);
  PASS(result);
}

int close(int fd) {
  REAL(int, "close", int);
  kill_seam_before("close", NULL, 0);
  const int result = real(fd);
  PASS(result);
}
