#pragma once
// Resolving the gathered sources (settings/sources.h) into the configuration of the run: each
// setting from the source of highest precedence that gives it, option over environment over file
// over built-in default, checked by its rule in the key table (settings/keys.h).

#include <optional>
#include <tl/expected.hpp>

#include "settings/client_config.h"
#include "settings/options.h"
#include "settings/sources.h"

namespace zembrova {

// The configuration of the run, or the ending of the run, decided in this order:
//  1. A user option without a password (the option, or ZEMBROVA_PASSWORD even when empty) ends
//     with "Validation error: Password is required when providing a user."; a password option
//     without a user option with "Validation error: User is required when providing a
//     password." (stderr, status 1). The environment's password does not need a user option.
//  2. A value that an option or a variable gives and its rule refuses ends with the rule's
//     message (stderr, status 1), e.g.
//       invalid ZEMBROVA_OUTPUT_FORMAT "json" (accepted values: table, csv, tsv, jsonl, vertical,
//       dot, graphml, boxart)
//  3. A file (settings/sources.h: one named, or one found where the console looks) that cannot
//     be used ends with "Configuration error: <path>: " and the reason (stderr, status 1),
//     whatever the options give: it cannot be read or is not TOML (read_settings_file); a key
//     has the wrong type ("batch_size must be an integer", "profile prod: user must be a
//     string"; endpoints and password_prompt are named by their origin instead, "Configuration
//     error: endpoints in <path> must be ..."); a TLS key contradicts another ("tls_ca_file is
//     given but tls is false", "tls_cert_file and tls_key_file go together"); or, when the
//     options and variables do not give all of user, password and endpoint, a required key
//     (those and batch_size) that neither they nor the file give ("batch_size is required").
//     A profile the file does not hold, and endpoint beside endpoints, end the run so too. TLS
//     is on when tls is true, or when tls is absent and any other TLS key is given.
//  4. Without any file, the options and variables must give user, password and endpoint; else
//     the run ends with "Please config parameters in config/client_config.toml, or type -h for
//     command line options" (status 0; stdout, or stderr in the data-only formats, as the
//     options and variables choose the format).
//  5. A value that the file gives and its rule refuses ends with the rule's message (stderr,
//     status 1).
// The statement parameters (settings/params.h) are the one setting taken from every source: the
// file's table [params] (a profile's [profile.NAME.params] in its place), then each variable
// ZEMBROVA_PARAM_<NAME> over the file's NAME; one that cannot be sent ends the run with the
// parameter named by its origin (stderr, status 1): a variable's as in 2, the file's as in 5.
// The configuration records where each member came from (ClientConfig::origins), and each
// parameter its own origin.
tl::expected<ClientConfig, StartupEnding> resolve_settings(const SettingsInputs& inputs);

// Whether the password is to be asked for: the prompt is on and no source gave one.
bool needs_password_prompt(const ClientConfig& config);

}  // namespace zembrova
