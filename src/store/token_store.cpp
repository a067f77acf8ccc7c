#include "token_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QTimer>
#ifdef Q_OS_WIN
#include "platform/win/win_dpapi.h"
#else
#include <qt6keychain/keychain.h>
#endif

Q_LOGGING_CATEGORY(lcTokenStore, "videos.session", QtInfoMsg)

namespace videos {

namespace {

#ifdef Q_OS_WIN

// The user's data protection: the preferences hold the protected blob itself, so there is
// nothing elsewhere to discard, and the store is always there.
class DpapiTokenStore final : public TokenStore
{
public:
    QCoro::Task<std::optional<QString>> protect(QString token) override
    {
        const std::optional<std::string> stored = win::protectForUser(token.toStdString());
        co_return stored ? std::optional<QString>(QString::fromStdString(*stored)) : std::nullopt;
    }

    bool isProtected(const QString &stored) const override
    {
        return win::looksProtected(stored.toStdString());
    }

    QCoro::Task<OpenedToken> unprotect(QString stored) override
    {
        // A blob that does not open was changed or protected for another user: it is gone.
        const std::optional<std::string> token = win::unprotectForUser(stored.toStdString());
        if (!token) {
            co_return OpenedToken{OpenedToken::State::Gone, {}};
        }
        co_return OpenedToken{OpenedToken::State::Opened, QString::fromStdString(*token)};
    }

    QCoro::Task<void> discard(QString) override { co_return; }

    QCoro::Task<bool> present() override { co_return true; }
};

#else

const QString kService = QStringLiteral("TAMBIR Videos");
const QString kKey = QStringLiteral("videos_session_token");
// What the preferences hold while the token itself sits in the Secret Service.
const QString kMarker = QStringLiteral("secret-service:") + kKey;

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A keychain job for our entry, owned by the caller.
template <typename JobType> std::unique_ptr<JobType, LaterDeleter> makeJob()
{
    std::unique_ptr<JobType, LaterDeleter> job(new JobType(kService));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    return job;
}

// Runs one keychain job to its end and gives its error (NoError when it succeeded).
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job *job)
{
    job->setKey(kKey);
    // Started from the event loop, so a job that fails at once cannot finish before we wait.
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        qCInfo(lcTokenStore).noquote() << "secret store:" << job->errorString();
    }
    co_return job->error();
}

// The store answered, whatever it answered about our entry.
bool storeAnswered(QKeychain::Error error)
{
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound ||
           error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
}

// The freedesktop Secret Service (GNOME Keyring, KWallet) through QtKeychain. Without a
// reachable service nothing is written anywhere: no plain-text fallback.
class KeychainTokenStore final : public TokenStore
{
public:
    QCoro::Task<std::optional<QString>> protect(QString token) override
    {
        auto job = makeJob<QKeychain::WritePasswordJob>();
        job->setTextData(token);
        const bool written = co_await runJob(job.get()) == QKeychain::NoError;
        co_return written ? std::optional<QString>(kMarker) : std::nullopt;
    }

    bool isProtected(const QString &stored) const override { return stored == kMarker; }

    QCoro::Task<OpenedToken> unprotect(QString stored) override
    {
        if (!isProtected(stored)) {
            co_return OpenedToken{OpenedToken::State::Gone, {}};
        }
        auto job = makeJob<QKeychain::ReadPasswordJob>();
        switch (co_await runJob(job.get())) {
        case QKeychain::NoError:
            co_return OpenedToken{OpenedToken::State::Opened, job->textData()};
        case QKeychain::EntryNotFound:
            co_return OpenedToken{OpenedToken::State::Gone, {}};
        default:
            co_return OpenedToken{OpenedToken::State::Unavailable, {}};
        }
    }

    QCoro::Task<void> discard(QString stored) override
    {
        if (isProtected(stored)) {
            auto job = makeJob<QKeychain::DeletePasswordJob>();
            co_await runJob(job.get());
        }
    }

    QCoro::Task<bool> present() override
    {
        auto job = makeJob<QKeychain::ReadPasswordJob>();
        co_return storeAnswered(co_await runJob(job.get()));
    }
};

#endif

// Gives `task`'s result, or none when it has not come within `limit`; the task then runs
// on, unwatched.
template <typename T>
QCoro::Task<std::optional<T>> within(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto result = std::make_shared<std::optional<T>>();
    auto wake = std::make_shared<QTimer>();
    wake->setSingleShot(true);
    [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out,
       std::weak_ptr<QTimer> waiter) -> QCoro::Task<> {
        try {
            *out = co_await std::move(inner);
        } catch (...) {
            // Counts as no answer.
        }
        if (const auto timer = waiter.lock()) {
            timer->start(0);
        }
    }(std::move(task), result, wake);
    if (!*result) {
        wake->start(limit);
        co_await qCoro(wake.get(), &QTimer::timeout);
    }
    co_return *result;
}

// A call on `store` that keeps the store alive until the call ends.
template <typename T>
QCoro::Task<T> holding([[maybe_unused]] std::shared_ptr<TokenStore> store, QCoro::Task<T> call)
{
    co_return co_await std::move(call);
}

QCoro::Task<void> holding([[maybe_unused]] std::shared_ptr<TokenStore> store,
                          QCoro::Task<void> call)
{
    co_await std::move(call);
}

QCoro::Task<bool> finished(QCoro::Task<void> call)
{
    co_await std::move(call);
    co_return true;
}

class BoundedTokenStore final : public TokenStore
{
public:
    BoundedTokenStore(std::unique_ptr<TokenStore> inner, std::chrono::milliseconds limit)
        : m_inner(std::move(inner)), m_limit(limit)
    {
    }

    QCoro::Task<std::optional<QString>> protect(QString token) override
    {
        co_return (co_await within(holding(m_inner, m_inner->protect(token)), m_limit))
            .value_or(std::nullopt);
    }

    bool isProtected(const QString &stored) const override { return m_inner->isProtected(stored); }

    QCoro::Task<OpenedToken> unprotect(QString stored) override
    {
        co_return (co_await within(holding(m_inner, m_inner->unprotect(stored)), m_limit))
            .value_or(OpenedToken{});
    }

    QCoro::Task<void> discard(QString stored) override
    {
        co_await within(finished(holding(m_inner, m_inner->discard(stored))), m_limit);
    }

    QCoro::Task<bool> present() override
    {
        co_return (co_await within(holding(m_inner, m_inner->present()), m_limit)).value_or(true);
    }

private:
    // Shared with calls still running after they were given up.
    std::shared_ptr<TokenStore> m_inner;
    std::chrono::milliseconds m_limit;
};

} // namespace

std::unique_ptr<TokenStore> boundedTokenStore(std::unique_ptr<TokenStore> inner,
                                              std::chrono::milliseconds limit)
{
    return std::make_unique<BoundedTokenStore>(std::move(inner), limit);
}

std::unique_ptr<TokenStore> systemTokenStore()
{
#ifdef Q_OS_WIN
    return boundedTokenStore(std::make_unique<DpapiTokenStore>(), kSecretStoreTimeout);
#else
    return boundedTokenStore(std::make_unique<KeychainTokenStore>(), kSecretStoreTimeout);
#endif
}

} // namespace videos
