#pragma once

#include <QString>
#include <exception>

namespace videos {

class Session;

// The screens' one rule for a failed request: a 401 drops the sign-in (silently), and the
// text shown is the server's message or the no-connection text, both translated.
QString screenFailure(const std::exception_ptr &error, Session &session);

} // namespace videos
