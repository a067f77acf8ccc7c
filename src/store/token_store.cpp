#include "token_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QTimer>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcTokenStore, "videos.session", QtInfoMsg)

namespace videos {

namespace {

const QString kService = QStringLiteral("TAMBIR Videos");
const QString kKey = QStringLiteral("videos_session_token");
// What the preferences hold while the token itself sits in the Secret Service.
const QString kMarker = QStringLiteral("secret-service:") + kKey;

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A keychain job for our entry, owned by the caller.
template<typename JobType>
std::unique_ptr<JobType, LaterDeleter> makeJob()
{
    std::unique_ptr<JobType, LaterDeleter> job(new JobType(kService));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    return job;
}

// Runs one keychain job to its end; true when it succeeded.
QCoro::Task<bool> runJob(QKeychain::Job *job)
{
    job->setKey(kKey);
    // Started from the event loop, so a job that fails at once cannot finish before we wait.
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        qCInfo(lcTokenStore).noquote() << "secret store unavailable:" << job->errorString();
        co_return false;
    }
    co_return true;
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
        co_return co_await runJob(job.get()) ? std::optional<QString>(kMarker) : std::nullopt;
    }

    bool isProtected(const QString &stored) const override { return stored == kMarker; }

    QCoro::Task<std::optional<QString>> unprotect(QString stored) override
    {
        if (!isProtected(stored)) {
            co_return std::nullopt;
        }
        auto job = makeJob<QKeychain::ReadPasswordJob>();
        if (!co_await runJob(job.get())) {
            co_return std::nullopt;
        }
        co_return job->textData();
    }

    QCoro::Task<void> discard(QString stored) override
    {
        if (isProtected(stored)) {
            auto job = makeJob<QKeychain::DeletePasswordJob>();
            co_await runJob(job.get());
        }
    }
};

} // namespace

std::unique_ptr<TokenStore> systemTokenStore() { return std::make_unique<KeychainTokenStore>(); }

} // namespace videos
