#include "console/readline_display.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// readline.h uses FILE without including <cstdio> itself.
#include <readline/history.h>
#include <readline/readline.h>

#include "console/line_display.h"
#include "console/line_hint.h"
#include "console/line_paint.h"

namespace zembrova::console {
namespace {

struct Binding {
  const char* keys;
  rl_command_func_t* function;
  // What the keys do without the display, given back when it goes to keys that were unbound:
  // binding them to nothing again would drop the keymap readline made for their prefix, unfreed.
  rl_command_func_t* plain;
};

// The display installed: readline's functions are plain functions, so they find it here.
struct DisplayState {
  LineExtras extras;
  std::string earlier_lines;  // of the statement, for the paints
  // The cursor's row on the screen, counted from the row the prompt starts on.
  int cursor_row = 0;
  // The prompt the screen shows above the cursor, and the width it was drawn at; "" when the
  // next drawing starts afresh.
  std::string prompt_shown;
  int width_shown = 0;
  // The functions the display's keys had before, put back when it goes.
  std::vector<std::pair<const Binding*, rl_command_func_t*>> replaced;
};
std::optional<DisplayState> state;

std::string_view typed_line() {
  return std::string_view(rl_line_buffer, static_cast<std::size_t>(rl_end));
}

// The hint the line shows now: with the cursor at the end of a line typed (not pasted), outside a
// search of the history.
std::string_view current_hint() {
  if (!state->extras.hints || rl_point != rl_end || rl_end == 0) return {};
  if (RL_ISSTATE(RL_STATE_ISEARCH | RL_STATE_NSEARCH)) return {};
  if (rl_last_func == rl_bracketed_paste_begin) return {};
  std::vector<std::string_view> newest_first;
  if (HIST_ENTRY** entries = history_list(); entries != nullptr) {
    for (int i = history_length - 1; i >= 0; --i) newest_first.emplace_back(entries[i]->line);
  }
  return history_hint(typed_line(), newest_first);
}

// Draws prompt and line from the start of the prompt's row; `finished`: without the hint and with
// the cursor after the line's end.
void draw(bool finished) {
  const std::string_view line = typed_line();
  const std::size_t cursor = finished ? line.size() : static_cast<std::size_t>(rl_point);
  std::vector<PaintSpan> paints;
  if (state->extras.highlight) paints = paint_line(state->earlier_lines, line, cursor);
  int rows = 0;
  int columns = 0;
  rl_get_screen_size(&rows, &columns);
  const std::string_view prompt = rl_display_prompt != nullptr ? rl_display_prompt : "";
  const int width = columns > 0 ? columns : 80;
  const LineDrawing drawing =
      draw_line({.prompt = prompt,
                 .line = line,
                 .cursor = cursor,
                 .paints = paints,
                 .hint = finished ? std::string_view() : current_hint(),
                 .width = width,
                 .prompt_shown = !prompt.empty() && prompt == state->prompt_shown &&
                                 width == state->width_shown});
  state->prompt_shown = prompt;
  state->width_shown = width;
  std::string bytes;
  if (state->cursor_row > 0) bytes = fmt::format("\x1b[{}A", state->cursor_row);
  bytes += '\r';
  bytes += drawing.bytes;
  std::fwrite(bytes.data(), 1, bytes.size(), rl_outstream);
  std::fflush(rl_outstream);
  state->cursor_row = drawing.cursor_row;
}

void redisplay() { draw(false); }

// The next drawing starts on the cursor's row and writes the prompt.
void forget_screen() {
  state->cursor_row = 0;
  state->prompt_shown.clear();
}

// Readline would end the line where it thinks the cursor is, on the prompt's row, and with a
// redisplay of the console's it does not even do that.
int accept_line(int count, int key) {
  draw(true);
  std::fputs("\r\n", rl_outstream);
  return rl_newline(count, key);
}

// Inserts the hint, or `part` of it, when one is shown; otherwise the key does what it did.
int take_hint_or(rl_command_func_t* otherwise, int count, int key,
                 std::string_view (*part)(std::string_view)) {
  const std::string_view hint = current_hint();
  if (hint.empty()) return otherwise(count, key);
  rl_insert_text(std::string(part(hint)).c_str());
  return 0;
}

std::string_view whole(std::string_view hint) { return hint; }

int forward_char(int count, int key) { return take_hint_or(rl_forward_char, count, key, whole); }
int end_of_line(int count, int key) { return take_hint_or(rl_end_of_line, count, key, whole); }
int forward_word(int count, int key) {
  return take_hint_or(rl_forward_word, count, key, next_hint_word);
}

// The cleared screen puts the prompt's row at the top.
int clear_screen(int count, int key) {
  if (!rl_explicit_arg) forget_screen();
  return rl_clear_screen(count, key);
}

// Reads the answer to a question as readline does: y, Y or space, else n, N, DEL or Ctrl+G (or
// the end of input); other keys ring the bell.
bool answer_yes() {
  while (true) {
    const int key = rl_read_key();
    if (key == 'y' || key == 'Y' || key == ' ') return true;
    if (key == 'n' || key == 'N' || key == 0x7f || key == 0x07 || key < 0) return false;
    rl_ding();
  }
}

// Lists the completions below the line and draws the line again below them. Many completions are
// listed only when the user says so, as readline asks (and waits for the key) itself.
void show_completions(char** matches, int count, int longest) {
  draw(true);
  bool shown = true;
  if (rl_completion_query_items > 0 && count >= rl_completion_query_items) {
    std::fprintf(rl_outstream, "\r\nDisplay all %d possibilities? (y or n)", count);
    std::fflush(rl_outstream);
    shown = answer_yes();
    if (!shown) std::fputs("\r\n", rl_outstream);
  }
  if (shown) rl_display_match_list(matches, count, longest);
  forget_screen();
  rl_forced_update_display();
}

// Enter, Ctrl+L, and the keys that take the hint: Ctrl+F and Right arrow, End, Alt+F (in the forms
// terminals send them).
// (The sequences are raw bytes: rl_function_of_keyseq reads no backslash escapes.)
constexpr Binding kBindings[] = {
    {"\r", accept_line, rl_newline},           {"\n", accept_line, rl_newline},
    {"\x0c", clear_screen, rl_clear_screen},   {"\x06", forward_char, rl_forward_char},
    {"\x1b[C", forward_char, rl_forward_char}, {"\x1bOC", forward_char, rl_forward_char},
    {"\x1b[F", end_of_line, rl_end_of_line},   {"\x1bOF", end_of_line, rl_end_of_line},
    {"\x1b[4~", end_of_line, rl_end_of_line},  {"\x1b[8~", end_of_line, rl_end_of_line},
    {"\033f", forward_word, rl_forward_word},
};

}  // namespace

ReadlineDisplay::ReadlineDisplay(LineExtras extras) {
  state.emplace();
  state->extras = extras;
  for (const Binding& binding : kBindings) {
    state->replaced.emplace_back(&binding, rl_function_of_keyseq(binding.keys, nullptr, nullptr));
    rl_bind_keyseq(binding.keys, binding.function);
  }
  rl_redisplay_function = redisplay;
  rl_completion_display_matches_hook = show_completions;
}

ReadlineDisplay::~ReadlineDisplay() {
  rl_redisplay_function = rl_redisplay;
  rl_completion_display_matches_hook = nullptr;
  for (const auto& [binding, function] : state->replaced) {
    rl_bind_keyseq(binding->keys, function != nullptr ? function : binding->plain);
  }
  state.reset();
}

void ReadlineDisplay::continue_statement(std::string_view earlier_lines) {
  state->earlier_lines = earlier_lines;
}

void ReadlineDisplay::start_afresh() { forget_screen(); }

void ReadlineDisplay::finish_line() { draw(true); }

}  // namespace zembrova::console
