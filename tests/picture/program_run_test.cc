// Running the layout programs: input and output of any size, the time limit, cancellation, the
// output bound, a failing program and a missing one, with programs of the test's own put first
// on PATH.

#include "picture/program_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/path_override.h"
#include "support/temp.h"

namespace zembrova::picture {
namespace {

using namespace std::chrono_literals;
using testing::PathOverride;
using testing::TempDir;

// A directory with the shell script `name` in it, put first on PATH while the object lives.
class FakeProgram {
 public:
  FakeProgram(std::string_view name, std::string_view script)
      : path_(dir_.write_file(name, "#!/bin/sh\n" + std::string(script))),
        override_(dir_.path().string() + ":" + std::getenv("PATH")) {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::filesystem::path path_;
  PathOverride override_;
};

// The processes of the group that are not zombies (a killed orphan waits for whoever reaps it).
int living_members(pid_t group) {
  int living = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...; comm may hold anything but ends at the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t pgrp = 0;
    fields >> state >> parent >> pgrp;
    if (pgrp == group && state != 'Z') ++living;
  }
  return living;
}

constexpr Program kFake{"zembrova-fake-layout", "zembrova-fake-package"};

TEST(ProgramRunTest, InputAndOutputOfAMegabyteEachPassWhole) {
  FakeProgram fake(kFake.name, "exec cat\n");
  std::string input;
  for (int i = 0; input.size() < (1 << 20); ++i) input += "line " + std::to_string(i) + "\n";
  const auto out = run_program(kFake, {}, input, {});
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(*out, input);
}

TEST(ProgramRunTest, AProgramThatLeavesItsInputUnreadSucceeds) {
  FakeProgram fake(kFake.name, "echo drawn\n");
  const auto out = run_program(kFake, {}, std::string(4 << 20, 'x'), {});
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(*out, "drawn\n");
}

TEST(ProgramRunTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  FakeProgram fake(kFake.name, "printf '[%s]' \"$@\"\n");
  const auto out = run_program(kFake, {"--as=boxart", "a b", "$HOME;*"}, "", {});
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(*out, "[--as=boxart][a b][$HOME;*]");
}

// The program and everything it started are ended: the script's process group is gone.
TEST(ProgramRunTest, AProgramPastTheTimeLimitIsKilledWithItsGroup) {
  FakeProgram fake(kFake.name,
                   "echo $$ > \"$(dirname \"$0\")/pid\"\nsleep 1000 &\nexec sleep 1000\n");
  const auto out = run_program(kFake, {}, "digraph {}", {.timeout = 300ms});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind, Failure::Kind::kTimedOut);
  EXPECT_EQ(out.error().message, "zembrova-fake-layout ran longer than 0.3 s and was ended");
  // SIGKILL has been sent to the whole group; a member may take a moment to die.
  const pid_t group = std::stoi(fake.dir().read_file("pid"));
  for (int tries = 0; tries < 5000 && living_members(group) > 0; ++tries) ::usleep(1000);
  EXPECT_EQ(living_members(group), 0);
}

TEST(ProgramRunTest, AReadableCancelDescriptorEndsTheProgram) {
  FakeProgram fake(kFake.name, "exec sleep 1000\n");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  const auto out = run_program(kFake, {}, "digraph {}", {.timeout = 60s, .cancel_fd = ends[0]});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind, Failure::Kind::kCancelled);
  // Only polled: the Ctrl+C stays for its owner to take.
  char byte = 0;
  EXPECT_EQ(::read(ends[0], &byte, 1), 1);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(ProgramRunTest, OutputPastTheBoundEndsTheProgram) {
  FakeProgram fake(kFake.name, "exec yes\n");
  const auto out = run_program(kFake, {}, "", {.timeout = 60s, .max_output_bytes = 1 << 20});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind, Failure::Kind::kFailed);
  EXPECT_EQ(out.error().message, "zembrova-fake-layout wrote more than 1 MiB and was ended");
}

TEST(ProgramRunTest, AFailureIsToldByTheFirstErrorLineInVisibleForm) {
  struct Case {
    std::string script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"printf '\\n  bad \\033[31m input\\nmore\\n' >&2; exit 3\n",
       R"(zembrova-fake-layout failed: bad \x1B[31m input)"},
      {"exit 3\n", "zembrova-fake-layout failed with exit status 3"},
      {"kill -TERM $$\n", "zembrova-fake-layout failed: ended by signal 15"},
  };
  for (const Case& c : cases) {
    FakeProgram fake(kFake.name, c.script);
    const auto out = run_program(kFake, {}, "digraph {}", {});
    ASSERT_FALSE(out) << c.script;
    EXPECT_EQ(out.error().kind, Failure::Kind::kFailed) << c.script;
    EXPECT_EQ(out.error().message, c.message);
  }
}

// A console started with SIGCHLD ignored still learns how the program ended.
TEST(ProgramRunTest, TheStatusIsKeptWhenChildSignalsAreIgnored) {
  FakeProgram fake(kFake.name, "exit 3\n");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
  const auto out = run_program(kFake, {}, "", {});
  struct sigaction after {};
  ::sigaction(SIGCHLD, &before, &after);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, "zembrova-fake-layout failed with exit status 3");
  EXPECT_EQ(after.sa_handler, SIG_IGN) << "the disposition is put back";
}

TEST(ProgramRunTest, AMissingProgramNamesItsPackage) {
  const TempDir empty;
  const PathOverride path(empty.path().string());
  const auto out = run_program(kGraphEasy, {"--as=boxart"}, "digraph {}", {});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind, Failure::Kind::kMissingProgram);
  EXPECT_EQ(out.error().message,
            "graph-easy is not installed: install the Debian package libgraph-easy-perl");
}

// The console's own variables (its password among them) are not handed on.
TEST(ProgramRunTest, TheProgramGetsTheEnvironmentWithoutTheConsolesVariables) {
  FakeProgram fake(kFake.name, "echo \"[$ZEMBROVA_PASSWORD][$LAYOUT_NOTE]\"\n");
  ::setenv("ZEMBROVA_PASSWORD", "secret", 1);
  ::setenv("LAYOUT_NOTE", "kept", 1);
  const auto out = run_program(kFake, {}, "", {});
  ::unsetenv("ZEMBROVA_PASSWORD");
  ::unsetenv("LAYOUT_NOTE");
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(*out, "[][kept]\n");
}

// A descriptor the console has open without close-on-exec (a socket, a terminal) is not handed
// on either.
TEST(ProgramRunTest, TheProgramGetsNoOtherDescriptorOfTheConsole) {
  FakeProgram fake(kFake.name, "if [ -e /proc/$$/fd/$1 ]; then echo open; else echo closed; fi\n");
  const int leaked = ::dup(0);  // without close-on-exec
  ASSERT_GE(leaked, 0);
  const auto out = run_program(kFake, {std::to_string(leaked)}, "", {});
  ::close(leaked);
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(*out, "closed\n");
}

}  // namespace
}  // namespace zembrova::picture
