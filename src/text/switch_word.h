#pragma once
// The words that switch a setting on or off, as settings and console commands accept them.

#include <optional>
#include <string_view>

namespace zembrova::text {

// The accepted words, separated by ", ".
inline constexpr std::string_view kSwitchWords = "1, true, on, yes, 0, false, off, no";

// true for "1", "true", "on" and "yes", false for "0", "false", "off" and "no", in any case of
// their ASCII letters ("ON", "False"); nullopt for any other text.
std::optional<bool> switch_word(std::string_view word);

}  // namespace zembrova::text
