// The random numbers of an end-to-end case, chosen by the case (POSIX, loaded with
// LD_PRELOAD): every request to getrandom is filled with its own number, 0 for the first
// request of the process, 1 for the next, and so on. A save names its temporary file from
// one request, so the case knows the names a program's first save will try, in order.

#include <stddef.h>
#include <string.h>
#include <sys/types.h>

ssize_t getrandom(void* buffer, size_t size, unsigned int flags) {
  static unsigned char next = 0;
  (void)flags;
  memset(buffer, next++, size);
  return (ssize_t)size;
}
