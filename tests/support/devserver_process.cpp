/*
 * Starts the suite server binary as a child process on a free port with a new temporary data
 * folder, and reads its output until it announces its address. The destructor kills that process
 * and deletes the folder. PlainClient sends one HTTP request at a time and waits for it in a
 * nested event loop. It handles cookies and redirects by hand, so the only cookie sent is the
 * "name=token" string that signIn stored or setCookie set. Each reply is copied into an HttpAnswer
 * holding the status, error, body and headers.
 */
#include "devserver_process.h"

#include "api/coerce.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace testing {

DevServerProcess::DevServerProcess() = default;

DevServerProcess::~DevServerProcess()
{
    // Killing the server and waiting up to five seconds comes before the folder is removed, so the
    // folder is not deleted under a process still writing to it.
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    if (!m_dataDir.isEmpty()) {
        QDir(m_dataDir).removeRecursively();
    }
}

QString DevServerProcess::dataDir() const
{
    return m_dataDir;
}

bool DevServerProcess::start(const QStringList &extraArguments)
{
    // A random UUID in the folder name gives each instance its own data, so two servers never
    // share seeded state.
    m_dataDir = QDir::temp().filePath(QStringLiteral("videos-devserver-test-") +
                                      QUuid::createUuid().toString(QUuid::Id128));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
    // A test that crashes or is killed for its time takes its server with it, instead of
    // leaving it running on the machine.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    // Port 0 lets the server pick a free port; the real one is read back from its announcement
    // line.
    QStringList arguments{
        QStringLiteral("--port"),        QStringLiteral("0"),
        QStringLiteral("--data"),        m_dataDir,
        QStringLiteral("--media-cache"), QStringLiteral(VIDEOS_DEVSERVER_MEDIA_CACHE)};
    // Screens are tested without the maker's strips and popups over them.
    if (!extraArguments.contains(QStringLiteral("--placements"))) {
        arguments << QStringLiteral("--placements") << QStringLiteral("none");
    }
    m_process->start(QStringLiteral(VIDEOS_DEVSERVER_BIN), arguments + extraArguments);
    // If the binary cannot be launched within ten seconds, start fails before any output is read.
    if (!m_process->waitForStarted(10000)) {
        return false;
    }
    // The first line names the address; seeding with fresh media may take a while.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 240000) {
        if (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().trimmed();
            const QByteArray prefix = "listening on ";
            // Lines without the prefix are skipped, so log lines printed before the announcement
            // do no harm.
            if (line.startsWith(prefix)) {
                m_baseUrl = QString::fromUtf8(line.mid(prefix.size()));
                // The port is the text after the last colon, so a base URL ending in ":43211"
                // gives 43211.
                m_port = quint16(m_baseUrl.section(QLatin1Char(':'), -1).toUInt());
                return true;
            }
        }
        // A server that exits before announcing makes start fail at once, with its stderr printed,
        // instead of waiting out the four minutes.
        if (m_process->state() != QProcess::Running) {
            qWarning().noquote() << "devserver ended:" << m_process->readAllStandardError();
            return false;
        }
        // Waits at most 200 ms for output, so the loop keeps checking whether the process has
        // exited and how much time has passed.
        m_process->waitForReadyRead(200);
    }
    return false;
}

QByteArray HttpAnswer::header(const QByteArray &name) const
{
    // Names are matched case-insensitively and the first match wins; an empty array means the
    // header is absent.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

HttpAnswer PlainClient::send(const QByteArray &method, const QString &path, const QByteArray &body,
                             const QByteArray &contentType,
                             const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(QUrl(m_baseUrl + path));
    // Manual cookie and redirect handling keeps the access manager from storing Set-Cookie or
    // following a 3xx, so tests see exactly what the server sent.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!contentType.isEmpty()) {
        request.setRawHeader("Content-Type", contentType);
    }
    if (!m_cookie.isEmpty()) {
        request.setRawHeader("Cookie", m_cookie);
    }
    for (const auto &[name, value] : headers) {
        request.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_client.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so the loop runs only while
    // the reply is still pending.
    if (!reply->isFinished()) {
        loop.exec();
    }
    HttpAnswer answer;
    // No HTTP answer at all leaves the attribute invalid, and the status reads as 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    // The reply is freed on a later event-loop turn, after everything it holds has been copied
    // out.
    reply->deleteLater();
    return answer;
}

HttpAnswer PlainClient::get(const QString &path,
                            const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return send("GET", path, {}, {}, headers);
}

HttpAnswer PlainClient::postJson(const QString &path, const Json &body,
                                 const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return send("POST", path, QByteArray::fromStdString(body.dump()), "application/json", headers);
}

HttpAnswer PlainClient::postForm(const QString &path, const QList<QPair<QString, QString>> &fields,
                                 const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty()) {
            body += '&';
        }
        // Keys and values are percent-encoded and the pairs joined with '&', so ("a", "x y") and
        // ("b", "1") give "a=x%20y&b=1".
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return send("POST", path, body, "application/x-www-form-urlencoded", headers);
}

int PlainClient::signIn(const QString &username, const QString &password)
{
    const HttpAnswer answer =
        postJson(QStringLiteral("/api/v1/auth/login"),
                 Json{{"username", username.toStdString()}, {"password", password.toStdString()}});
    const Json json = answer.json();
    const QString token = videos::coerce::str(videos::coerce::member(json, "token"));
    QString name = videos::coerce::str(videos::coerce::member(json, "cookie"));
    // When the answer names no cookie, the default name is used.
    if (name.isEmpty()) {
        name = QStringLiteral("vesk_session");
    }
    // The cookie is stored only for a 200 that carries a token; a failed sign-in keeps whatever
    // cookie was held before.
    if (answer.status == 200 && !token.isEmpty()) {
        m_cookie = (name + QLatin1Char('=') + token).toUtf8();
    }
    return answer.status;
}

} // namespace testing
