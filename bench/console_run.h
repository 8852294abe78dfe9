#pragma once
// Shared by the benchmarks: the stand-in server as a child process, and runs of the real console
// binary against it with their wall time and peak resident memory.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zembrova::bench {

// Starts `program` with `args`, standard output to `out_path`, in `directory`. Aborts on failure:
// a benchmark cannot go on without its processes.
inline pid_t spawn(const std::string& program, const std::vector<std::string>& args,
                   const std::string& out_path, const std::string& directory) {
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(directory.c_str()) != 0) _exit(127);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// A scratch directory removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zembrova-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The stand-in server serving `scenario` (JSON) on a free loopback port until destroyed.
class Standin {
 public:
  explicit Standin(const std::string& scenario) {
    const auto scenario_path = dir_.path() / "scenario.json";
    std::ofstream(scenario_path) << scenario;
    const auto out_path = dir_.path() / "standin.out";
    pid_ = spawn(ZEMBROVA_STANDIN_BINARY, {"--scenario", scenario_path.string(), "--port", "0"},
                 out_path.string(), dir_.path().string());
    // The first line is "listening on 127.0.0.1:PORT" once the scenario is loaded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream out(out_path);
      std::string line;
      if (std::getline(out, line) && line.starts_with("listening on ")) {
        endpoint_ = line.substr(std::string("listening on ").size());
        return;
      }
      usleep(20000);
    }
    std::fprintf(stderr, "the stand-in server did not start\n");
    std::abort();
  }
  ~Standin() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& endpoint() const { return endpoint_; }

 private:
  ScratchDir dir_;
  pid_t pid_ = -1;
  std::string endpoint_;
};

struct ConsoleRun {
  double seconds = 0;     // wall time from start to exit
  long peak_rss_kib = 0;  // ru_maxrss of the console process
  int status = -1;        // exit status
};

// Runs the console on `endpoint` with the statement text `statement`, its standard output going
// to `out_path`, in an empty directory so that no configuration file is read.
inline ConsoleRun run_console(const std::string& endpoint, const std::string& statement,
                              const std::string& out_path = "/dev/null") {
  const ScratchDir dir;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid =
      spawn(ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-p", "pw", "-e", endpoint, "-q", statement},
            out_path, dir.path().string());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ConsoleRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_rss_kib = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace zembrova::bench
