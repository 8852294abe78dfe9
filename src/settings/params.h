#pragma once
// The statement parameters: named texts that every request of every statement carries in its
// `params` map, never in the statement text, so that no value can change what a statement does.
// How a statement refers to one is the server's language; the console only sends names and
// values. They come from the settings file's table [params], the variables ZEMBROVA_PARAM_<NAME>
// (settings/keys.h) and the console's \set and \gset, each over those before it, name by name.

#include <cstddef>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "settings/client_config.h"

namespace zembrova {

inline constexpr std::size_t kMaxParamNameChars = 64;
inline constexpr std::size_t kMaxParamValueBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxParams = 1000;

// Sets parameter `name` to `value`, from `origin`, replacing one of that name. Refuses, with one
// line naming the parameter and leaving `params` as it was: a name that is not 1 to 64 ASCII
// letters, digits and _ not starting with a digit; a value that is not UTF-8 or is longer than
// 1 MiB; a new name when 1000 parameters are set.
tl::expected<void, std::string> set_param(ParamMap& params, std::string_view name,
                                          std::string value, Origin origin);

// The lines that list the parameters for \set, in the order of their names, each as
//   limit = "10"  (ZEMBROVA_PARAM_limit)
// the value between quotes with the console's escapes (text::debug_quote), so that an empty
// value, blanks and control characters show; "no parameters are set" without any.
std::string param_listing(const ParamMap& params);

}  // namespace zembrova
