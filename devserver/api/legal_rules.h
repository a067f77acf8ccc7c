#pragma once

#include "server_context.h"

namespace devserver {

// The version of the platform and posting rules now in force (users.rules_version holds
// the one each user accepted). Raising it asks every user to accept again (their status
// then says "changed").
inline constexpr int kRulesVersion = 1;

// Whether the user has accepted the current rules, so that they may post (comment,
// upload, go live).
bool hasAcceptedRules(const ServerContext &context, const User &user);

// The answer to a posting action of a user who has not accepted the current rules.
Response rulesRefusal();

} // namespace devserver
