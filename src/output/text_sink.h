#pragma once
// The text of one batch on its way to the stream. A writer appends its rows to text() and calls
// row_done() after each; what has gathered is written whenever it passes kChunkBytes, and
// finish() writes the rest and flushes. A batch is thus visible as soon as it is written, in
// one write when it is small, and a writer holds at most a chunk and one row of its text
// however many rows the batch has.

#include <cstddef>
#include <cstdio>
#include <string>
#include <system_error>

namespace zembrova::output {

class TextSink {
 public:
  // Large enough that a write carries hundreds of rows, small enough to stay in the cache.
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  explicit TextSink(std::FILE* stream) : stream_(stream) {}
  // A sink that writes nothing: text() gathers the whole text, for a caller that wants it.
  TextSink() = default;

  // The text gathered and not written yet; append to it.
  std::string& text() { return text_; }
  // Writes the text gathered once it passes kChunkBytes. Returns false once a write has failed:
  // the rest of the batch need not be laid out.
  bool row_done() {
    if (stream_ != nullptr && text_.size() > kChunkBytes) write_gathered();
    return !failed_;
  }
  // Writes the rest and flushes the stream. Returns an empty code, or the error of the first
  // write that failed; the sink is then ready for the next batch. (Nothing for a sink without a
  // stream.)
  std::error_code finish();

 private:
  void write_gathered();

  std::FILE* stream_ = nullptr;
  std::string text_;  // reused from chunk to chunk and batch to batch
  std::error_code failed_;
};

}  // namespace zembrova::output
