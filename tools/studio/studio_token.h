// The secret every request to the studio carries: random bytes from the
// system's cryptographic source, written as hex, compared in constant time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

// `bytes` random bytes (at least 16, 128 bits) as lower-case hex, from
// getrandom(2), else /dev/urandom. Throws CommandError when neither answers.
std::string randomToken(size_t bytes = 24);

// Whether `given` equals `secret`, in a time that depends on neither's content.
bool sameSecret(std::string_view given, std::string_view secret);

}  // namespace tools
