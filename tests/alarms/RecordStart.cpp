// Stands in for the mail sender in the tests: each start appends its working folder and the
// number of its arguments to "started.txt" in that folder.
#include <filesystem>
#include <fstream>

int main(int argc, char **) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::ofstream out(cwd / "started.txt", std::ios::app);
  out << cwd.string() << ' ' << (argc - 1) << '\n';
  return 0;
}
