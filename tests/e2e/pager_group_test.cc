// The pager's process group: whatever the pager starts is ended with it, and the keys go back to
// the console once it has ended, however it ends: by Ctrl+C, by the console's SIGTERM, or by the
// stop key.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pager_console.h"

namespace zembrova::testing {
namespace {

bool group_has_gone(pid_t group) { return ::kill(-group, 0) != 0 && errno == ESRCH; }

// What /proc tells of a process (after the command's parentheses: its state, 'T' when stopped,
// its parent and its process group); all 0 when it has gone.
struct ProcessState {
  std::string command;
  char state = 0;
  pid_t parent = 0;
  pid_t group = 0;
};
ProcessState state_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const std::size_t start = stat.find('(');
  const std::size_t end = stat.rfind(')');
  ProcessState state;
  if (start == std::string::npos || end == std::string::npos) return state;
  state.command = stat.substr(start + 1, end - start - 1);
  std::istringstream fields(stat.substr(end + 1));
  fields >> state.state >> state.parent >> state.group;
  return state;
}

pid_t group_of(pid_t pid) { return state_of(pid).group; }

// The processes of a group.
std::vector<pid_t> members_of(pid_t group) {
  std::vector<pid_t> members;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (state_of(std::stoi(name)).group == group) members.push_back(std::stoi(name));
  }
  return members;
}

// Whether the process waits for a key: blocked reading (system call 0) its terminal.
bool reads_the_terminal(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string call;
  std::string fd;
  file >> call >> fd;
  if (call != "0" || !fd.starts_with("0x")) return false;
  const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" +
                                                    std::to_string(std::stoi(fd, nullptr, 16)));
  return target.string().starts_with("/dev/pts/");
}
// Kills what is left of a group when a test fails, never the test's own.
class GroupCleanup {
 public:
  ~GroupCleanup() {
    if (group_ > 1 && group_ != ::getpgrp()) ::kill(-group_, SIGKILL);
  }
  void set(pid_t group) { group_ = group; }

 private:
  pid_t group_ = 0;
};

struct GroupCase {
  const char* name;
  bool extras;        // with the interactive extras, Ctrl+C cancels the statement
  const char* pager;  // writes the pid of its shell to pager.pid first
  const char* shown;  // once the terminal shows this, the pager has the first screen
};

void PrintTo(const GroupCase& group_case, std::ostream* out) { *out << group_case.name; }

constexpr std::string_view kPrompt = "root@zembrova [1]> ";

class PagerGroupTest : public PagerConsoleTest, public ::testing::WithParamInterface<GroupCase> {
 protected:
  // Starts the console and runs "slow;" (a minute for its second batch) through the pager;
  // returns the pager's process group.
  pid_t start_paging(std::unique_ptr<PtyProcess>& console) {
    std::string failure;
    const EnvChanges extras = {{"ZEMBROVA_INTERACTIVE_EXTRAS", GetParam().extras ? "on" : "off"}};
    console = PtyProcess::start(ZEMBROVA_CLIENT_BINARY, arguments(),
                                options(GetParam().pager, extras), &failure);
    if (!console) {
      ADD_FAILURE() << failure;
      return 0;
    }
    EXPECT_TRUE(console->wait_for(kPrompt, kPagerWait)) << console->output();
    console->type("slow;\r");
    EXPECT_TRUE(console->wait_for(GetParam().shown, kPagerWait)) << console->output();
    const pid_t group = group_of(std::stoi(home_.read_file("pager.pid")));
    EXPECT_GT(group, 0);
    cleanup_.set(group);
    return group;
  }

  GroupCleanup cleanup_;
};

TEST_P(PagerGroupTest, CtrlCEndsThePagerWholeAndTheKeysComeBack) {
  std::unique_ptr<PtyProcess> console;
  const pid_t group = start_paging(console);
  ASSERT_GT(group, 0);
  console->type("\x03");
  ASSERT_TRUE(console->wait_for(kPrompt, kPagerWait)) << console->output();
  EXPECT_TRUE(group_has_gone(group));
  // The next statement is the console's, not a pager's left behind.
  console->type("small;\r");
  ASSERT_TRUE(console->wait_for("| 1 |", kPagerWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kPrompt, kPagerWait)) << console->output();
  quit(*console);
}

TEST_P(PagerGroupTest, SigtermEndsThePagerWholeAndThenTheConsole) {
  std::unique_ptr<PtyProcess> console;
  const pid_t group = start_paging(console);
  ASSERT_GT(group, 0);
  ASSERT_EQ(::kill(console->pid(), SIGTERM), 0);
  const ProcessResult result = console->wait_exit(kPagerWait);
  EXPECT_EQ(result.signal, SIGTERM) << result.out;
  EXPECT_TRUE(group_has_gone(group));
  const termios modes = console->modes();
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
}

// Without a shell that looks after the console's job (here: the console leads the terminal's
// session), the stop key stops nothing, as it did before the pager started: less gets it as a key
// it does not know, rings the bell, and goes on.
TEST_F(PagerConsoleTest, TheStopKeyLeavesThePagerRunningWithoutJobControl) {
  auto console = start_console("less");
  ASSERT_TRUE(console);
  console->type("slow;\r");
  ASSERT_TRUE(console->wait_for("line-5", kPagerWait)) << console->output();
  console->type("\x1a");
  ASSERT_TRUE(console->wait_for("\a", kPagerWait)) << console->output();
  console->type("q");
  ASSERT_TRUE(console->wait_for(kPrompt, kPagerWait)) << console->output();
  // The stop key is the terminal's again.
  EXPECT_NE(console->modes().c_cc[VSUSP], _POSIX_VDISABLE);
  quit(*console);
}

// Under a shell with job control, Ctrl+Z stops the console with the pager (the shell gets the
// terminal back), and `fg` continues both: the pager shows its screen and takes the keys again.
TEST_F(PagerConsoleTest, TheStopKeyStopsThePagerAndTheConsoleUnderJobControl) {
  std::string failure;
  ProcessOptions shell = options("echo $$ > pager.pid; less");
  shell.env["PS1"] = "shell> ";
  auto bash = PtyProcess::start("/bin/bash", {"--norc", "--noprofile", "-i"}, shell, &failure);
  ASSERT_TRUE(bash) << failure;
  ASSERT_TRUE(bash->wait_for("shell> ", kPagerWait)) << bash->output();
  std::string command = ZEMBROVA_CLIENT_BINARY;
  for (const std::string& argument : arguments()) command += " " + argument;
  bash->type(command + "\r");
  ASSERT_TRUE(bash->wait_for(kPrompt, kPagerWait)) << bash->output();
  bash->type("slow;\r");
  ASSERT_TRUE(bash->wait_for("line-5", kPagerWait)) << bash->output();
  const pid_t pager = std::stoi(home_.read_file("pager.pid"));
  const pid_t console = state_of(pager).parent;
  const pid_t group = group_of(pager);
  GroupCleanup cleanup;
  cleanup.set(group);
  // less acts on the stop key at once only while it waits for a key (else at its next key).
  pid_t less = 0;
  for (const pid_t member : members_of(group)) {
    if (state_of(member).command == "less") less = member;
  }
  ASSERT_GT(less, 0);
  const auto deadline = std::chrono::steady_clock::now() + kPagerWait;
  while (!reads_the_terminal(less)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << bash->output();
    bash->wait_for("\x01", std::chrono::milliseconds(10));  // reads the output meanwhile
  }
  bash->type("\x1a");
  ASSERT_TRUE(bash->wait_for("Stopped", kPagerWait)) << bash->output();
  ASSERT_TRUE(bash->wait_for("shell> ", kPagerWait)) << bash->output();
  EXPECT_EQ(state_of(console).state, 'T');
  // Continued once less has stopped too (it stops itself a moment after its shell), as a person
  // typing fg would.
  while (state_of(less).state != 'T') {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << bash->output();
    bash->wait_for("\x01", std::chrono::milliseconds(10));
  }
  bash->type("fg\r");
  // less shows its screen again.
  ASSERT_TRUE(bash->wait_for("line-5", kPagerWait)) << bash->output();
  bash->type("q");
  ASSERT_TRUE(bash->wait_for(kPrompt, kPagerWait)) << bash->output();
  EXPECT_TRUE(group_has_gone(group));
  bash->type("quit\r");
  ASSERT_TRUE(bash->wait_for("shell> ", kPagerWait)) << bash->output();
  bash->type("exit\r");
  const ProcessResult result = bash->wait_exit(kPagerWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(result.out.find("bye, "), std::string::npos) << result.out;
}

// The shell starts less and waits for it; less takes Ctrl+C itself (without the extras, Ctrl+C
// is the pager's to act on, and less goes on). The other pager leaves a program in the
// background, which ignores Ctrl+C, and shows the output through sed, which writes the marker
// itself once it runs: a Ctrl+C that came before would be taken by the shell, not by sed.
constexpr const char* kLess = "echo $$ > pager.pid; less";
constexpr const char* kChildInTheBackground =
    "echo $$ > pager.pid; sleep 1000 & exec sed '1i pager-is-waiting'";

INSTANTIATE_TEST_SUITE_P(Pagers, PagerGroupTest,
                         ::testing::Values(GroupCase{"LessWithTheExtras", true, kLess, "line-5"},
                                           GroupCase{"ChildInTheBackground", false,
                                                     kChildInTheBackground, "pager-is-waiting"},
                                           GroupCase{"ChildInTheBackgroundWithTheExtras", true,
                                                     kChildInTheBackground, "pager-is-waiting"}),
                         [](const ::testing::TestParamInfo<GroupCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zembrova::testing
