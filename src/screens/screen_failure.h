#pragma once

#include <QString>
#include <exception>

namespace videos {

class Session;

// What a failed request means to the user: whether the sign-in has ended (401), and the
// text to show — the server's message translated, or the no-connection text.
struct Failure
{
    bool signInEnded = false;
    QString message;
};

Failure failureOf(const std::exception_ptr &error);

// The screens' one rule for a failed request: a 401 drops the sign-in (silently), and the
// text shown is the server's message or the no-connection text, both translated.
QString screenFailure(const std::exception_ptr &error, Session &session);

} // namespace videos
