#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace videos {

// What came of opening a protected text.
struct OpenedToken
{
    enum class State {
        Opened,      // the token is in `token`
        Unavailable, // the store cannot answer now (locked, no session bus, too slow)
        Gone,        // the store answered: it holds nothing for this text
    };
    State state = State::Unavailable;
    QString token;
};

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
    virtual QCoro::Task<OpenedToken> unprotect(QString stored) = 0;
    // Forgets whatever a protected text refers to.
    virtual QCoro::Task<void> discard(QString stored) = 0;
    // False when this system has no store to keep a token in at all. Changes nothing.
    virtual QCoro::Task<bool> present() = 0;
};

// The protection this system offers, each call bounded by kSecretStoreTimeout.
std::unique_ptr<TokenStore> systemTokenStore();

// A secret store that does not answer must not hold up the start or a sign-in.
constexpr std::chrono::milliseconds kSecretStoreTimeout{4000};

// `inner` with every call given up after `limit`: a slow read counts as unavailable, a
// slow write as no protection, a slow probe as a store that exists.
std::unique_ptr<TokenStore> boundedTokenStore(std::unique_ptr<TokenStore> inner,
                                              std::chrono::milliseconds limit);

} // namespace videos
