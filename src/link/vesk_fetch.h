#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace videos {

class Preferences;

// The limits of one suite request: the whole exchange, from sending to the last byte (a
// server that trickles is cut as one that stays silent), and the size of the answer.
struct VeskLimits
{
    int timeoutMs = 0;
    qint64 maxBytes = 0;
};

// An answer that arrived whole within its limits.
struct VeskAnswer
{
    int status = 0;
    QByteArray body;
};

// The suite server's base URL as every suite address is built on it: trimmed, without a
// trailing "/".
QString veskServerBase(QString url);

// Whether two addresses share scheme, host and port.
bool veskSameOrigin(const QUrl &a, const QUrl &b);

// One request to the suite server, without cookies: a GET, or a POST of `jsonBody`. None
// when the transport fails, the time-out passes, the answer grows (or is announced) past
// its limit, or a redirect leaves the address's own origin.
QCoro::Task<std::optional<VeskAnswer>> veskExchange(QNetworkAccessManager *client, QUrl url,
                                                    VeskLimits limits,
                                                    std::optional<QByteArray> jsonBody = {});

// The body of a 200 answer to a GET; none for anything else.
QCoro::Task<std::optional<QByteArray>> veskGet(QNetworkAccessManager *client, QUrl url,
                                               VeskLimits limits);

// Writes `bytes` whole to `path` (missing folders made), or leaves the old file; on a pool
// thread, so a big document is never written on the window's thread.
QCoro::Task<bool> veskSaveFile(QString path, QByteArray bytes);

// The suite's own documents on this device (registry, placements, help), each a file of
// its own in "<settings>_vesk_docs" beside the preferences file, so the preferences stay
// small and a big document is never rewritten with every setting.
class VeskDocs
{
public:
    explicit VeskDocs(const Preferences &prefs);

    const QString &folder() const { return m_folder; }
    // The document's bytes; none when it is missing, unreadable or larger than `maxBytes`.
    std::optional<QByteArray> read(const QString &name, qint64 maxBytes) const;
    QString path(const QString &name) const;
    // Replaces the document whole, or leaves the old one.
    QCoro::Task<bool> write(QString name, QByteArray bytes) const;

private:
    QString m_folder;
};

// Moves a document that earlier builds kept under `key` in the preferences into its own
// file (when it is within `maxBytes`) and removes the key, so the preferences shrink.
void veskMoveDocOutOfPrefs(Preferences &prefs, const VeskDocs &docs, const QString &key,
                           const QString &name, qint64 maxBytes);

} // namespace videos
