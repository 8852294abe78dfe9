#pragma once
// OutputFile: the file that the interactive console's \o sends results to.
//
//   auto file = OutputFile::open("out.txt", interruptible);
//   ... write the results to (*file)->stream(), graphml ones into (*file)->document() ...
//   if ((*file)->failure()) ... report the write error, stop writing ...
//   std::error_code ended = (*file)->close();

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <tl/expected.hpp>

#include "output/graphml_document.h"

namespace zembrova::console {

class OutputFile {
 public:
  // Runs `work`, which may block, so that Ctrl+C calls `interrupt` on another thread (which
  // makes `work` return); whether Ctrl+C came.
  using Interruptible = std::function<bool(const std::function<void()>& work,
                                           const std::function<void()>& interrupt)>;

  // Opens `path` for writing, emptied first (created when missing, as fopen's "w" does). The
  // open itself never waits: a FIFO that nothing reads yet is waited for through
  // `interruptible`, which Ctrl+C ends with "interrupted while waiting for a reader". Fails with
  // the reason, as the system words it ("No such file or directory").
  static tl::expected<std::unique_ptr<OutputFile>, std::string> open(
      const std::string& path, const Interruptible& interruptible);

  // Closes the file, as close() does, if it was not closed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  // The stream to write to (buffered). A write that fails, also one to a FIFO whose reader has
  // gone (SIGPIPE is held back meanwhile, so that the write fails with EPIPE instead of the
  // signal ending the console), fails the stream's write, as a failed fwrite does.
  std::FILE* stream() const { return stream_; }
  // The GraphML document that the graphs written to this file go into.
  output::GraphmlDocument& document() { return document_; }
  // The error of the first write that failed; empty while none has.
  std::error_code failure() const { return failure_; }
  // Whether both are the same file (as the system identifies it when they were opened).
  bool is_same_file(const OutputFile& other) const {
    return device_ == other.device_ && inode_ == other.inode_;
  }

  // Ends the file's GraphML document (where one was begun) and closes the file; the error of the
  // first write that failed, now or before, or an empty code. Only the first call does this.
  std::error_code close();

 private:
  OutputFile(std::string path, int fd, dev_t device, ino_t inode)
      : path_(std::move(path)), fd_(fd), device_(device), inode_(inode) {}
  // The stream's write function; the cookie is the OutputFile.
  static ssize_t write_file(void* cookie, const char* data, std::size_t size);

  const std::string path_;
  const int fd_;
  const dev_t device_;
  const ino_t inode_;
  std::FILE* stream_ = nullptr;  // nullptr once closed
  output::GraphmlDocument document_;
  std::error_code failure_;
};

}  // namespace zembrova::console
