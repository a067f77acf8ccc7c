#pragma once

#include "api/errors.h"

#include <QString>
#include <exception>
#include <optional>

namespace videos {

class Session;

// What a failed request means to the user: whether the sign-in has ended (401), the server's
// refusal when it answered, and the text to show — the server's message translated, or the
// no-connection text.
struct Failure
{
    bool signInEnded = false;
    std::optional<ApiException> refusal;
    QString message;
};

Failure failureOf(const std::exception_ptr &error);

// The screens' one rule for a failed request: a 401 drops the sign-in (silently). Screens
// that word the failure their own way read it from the answer.
Failure screenFailureOf(const std::exception_ptr &error, Session &session);

// The rule with the usual words: the server's message or the no-connection text, both
// translated.
QString screenFailure(const std::exception_ptr &error, Session &session);

} // namespace videos
