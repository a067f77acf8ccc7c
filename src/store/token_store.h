#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace videos {

// Keeps the session token away from the preferences file: the preferences hold only what
// protect() returns. Each system brings its own protection (Secret Service on Linux; the
// user's data protection on Windows).
class TokenStore
{
public:
    virtual ~TokenStore() = default;

    // The text to keep in the preferences for the token; none when this system offers no
    // protection right now (the sign-in then holds for this run only).
    virtual QCoro::Task<std::optional<QString>> protect(QString token) = 0;
    // Whether a stored text was written by protect(); anything else predates protection.
    virtual bool isProtected(const QString &stored) const = 0;
    // The token behind a protected text; none when it cannot be opened now.
    virtual QCoro::Task<std::optional<QString>> unprotect(QString stored) = 0;
    // Forgets whatever a protected text refers to.
    virtual QCoro::Task<void> discard(QString stored) = 0;
};

// The protection this system offers.
std::unique_ptr<TokenStore> systemTokenStore();

} // namespace videos
