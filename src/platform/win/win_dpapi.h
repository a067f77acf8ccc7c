#pragma once

// The session token protected for the current Windows user (the system's data protection),
// kept as text: the base64 of the protected blob.
#include <optional>
#include <string>
#include <string_view>

namespace videos::win {

// `secret` protected for the current user, as text; none when the system refuses.
std::optional<std::string> protectForUser(std::string_view secret);

// Whether `stored` is a protected blob at all (its format version says so); anything else was
// written unprotected by an earlier installation.
bool looksProtected(std::string_view stored);

// The secret inside `stored`; none when it cannot be opened (changed, or protected for
// another user).
std::optional<std::string> unprotectForUser(std::string_view stored);

} // namespace videos::win
