// Stands in for the companion's launcher in tests: writes its argv, one entry a line, then "end",
// to the file descriptor named by ZAMO_FAKE_COMPANION_FD, and exits.
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* fd = std::getenv("ZAMO_FAKE_COMPANION_FD");
  if (!fd) return 2;
  std::string report;
  for (int i = 0; i < argc; ++i) report += std::string(argv[i]) + "\n";
  report += "end\n";
  const int out = std::atoi(fd);
  for (size_t written = 0; written < report.size();) {
    const ssize_t n = write(out, report.data() + written, report.size() - written);
    if (n <= 0) return 1;
    written += static_cast<size_t>(n);
  }
  return 0;
}
