#pragma once
// The parts of detect_terminal (picture.h), each on its own for the tests: what the environment
// names, and what a terminal's reply to the queries tells.

#include <chrono>
#include <string_view>

#include "picture/picture.h"

namespace zembrova::picture {

// How long detect_terminal waits for the reply, in all.
inline constexpr std::chrono::milliseconds kQueryWait{100};

// The protocol TERM and TERM_PROGRAM name (KITTY_WINDOW_ID, set in kitty's windows, counts as
// kitty), or kNone when they name none.
ImageProtocol protocol_from_environment(std::string_view term, std::string_view term_program,
                                        bool kitty_window);

// What the reply to kitty's graphics query and the primary device attributes tells: kKitty when
// the graphics query was answered OK, kSixel when the attributes list 4, else kNone.
ImageProtocol protocol_from_reply(std::string_view reply);

// Whether `reply` holds the whole answer to the primary device attributes ("ESC [ ? ... c"),
// which a terminal sends after its answer to the graphics query, if any.
bool reply_complete(std::string_view reply);

// Sends the queries to `out_fd` and reads the reply from `in_fd` (a terminal) in raw mode
// without echo, until it is complete or `wait` has passed; the terminal's modes are restored
// after. Returns what protocol_from_reply makes of it (kNone when the terminal stayed silent).
ImageProtocol query_terminal(int in_fd, int out_fd, std::chrono::milliseconds wait);

}  // namespace zembrova::picture
