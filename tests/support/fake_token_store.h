#pragma once

#include "store/token_store.h"

#include <QCoroTimer>
#include <QHash>
#include <chrono>

namespace testing {

// A secret store in memory; `secrets` outlives a session so a restart finds them again.
class FakeTokenStore final : public videos::TokenStore
{
public:
    enum class Mode {
        Working,
        Absent,  // this system has no secret store
        Locked,  // there is one, but it answers no read or write now
        Hanging, // calls never end
    };

    explicit FakeTokenStore(QHash<QString, QString> *secrets, Mode mode = Mode::Working)
        : m_secrets(secrets), m_mode(mode)
    {
    }

    // Each call reads the fields before it waits: the session that owns this store may be
    // gone by the time the answer comes.
    QCoro::Task<std::optional<QString>> protect(QString token) override
    {
        const Mode mode = m_mode;
        auto *secrets = m_secrets;
        co_await answer();
        if (mode != Mode::Working) {
            co_return std::nullopt;
        }
        secrets->insert(QStringLiteral("slot"), token);
        co_return QStringLiteral("fake:slot");
    }
    bool isProtected(const QString &stored) const override
    {
        return stored.startsWith(QLatin1String("fake:"));
    }
    QCoro::Task<videos::OpenedToken> unprotect(QString stored) override
    {
        const Mode mode = m_mode;
        auto *secrets = m_secrets;
        co_await answer();
        using State = videos::OpenedToken::State;
        const QString slot = stored.mid(5);
        if (mode != Mode::Working) {
            co_return videos::OpenedToken{State::Unavailable, {}};
        }
        if (!secrets->contains(slot)) {
            co_return videos::OpenedToken{State::Gone, {}};
        }
        co_return videos::OpenedToken{State::Opened, secrets->value(slot)};
    }
    QCoro::Task<void> discard(QString stored) override
    {
        const Mode mode = m_mode;
        auto *secrets = m_secrets;
        co_await answer();
        if (mode == Mode::Working) {
            secrets->remove(stored.mid(5));
        }
    }
    QCoro::Task<bool> present() override
    {
        const Mode mode = m_mode;
        co_await answer();
        co_return mode != Mode::Absent;
    }

private:
    // A secret store answers later, or, hanging, not within any test.
    QCoro::Task<void> answer() const
    {
        co_await QCoro::sleepFor(m_mode == Mode::Hanging
                                     ? std::chrono::milliseconds(std::chrono::hours(1))
                                     : std::chrono::milliseconds(5));
    }

    QHash<QString, QString> *m_secrets;
    Mode m_mode;
};

} // namespace testing
