// Runs a program and prints its peak resident size as the kernel counts it for that child:
//   peak_rss PROGRAM ARGS...  ->  max_rss_kb=N exit=N   (the program's own output goes nowhere)
// A small process of its own is needed: a child started straight from a big process inherits that
// process's peak at exec, which would be counted against the peer.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM ARGS...\n", argv[0]);
    return 2;
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("max_rss_kb=%ld exit=%d\n", usage.ru_maxrss, code);
  return 0;
}
