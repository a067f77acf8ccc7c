#pragma once

#include "api/api.h"
#include "api/videos_service.h"
#include "await.h"
#include "fake_token_store.h"
#include "loopback_server.h"
#include "store/preferences.h"
#include "store/session.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

namespace testing {

// What a screen controller needs against a loopback server: the Api, the service and a
// session that starts signed out, all fresh for each test.
struct ScreenClient
{
    ScreenClient()
    {
        prefs = std::make_unique<videos::Preferences>(dir.filePath(QStringLiteral("settings.ini")));
        api = std::make_unique<videos::Api>(server.baseUrl(), &network);
        service = std::make_unique<videos::VideosService>(api.get());
        session = std::make_unique<videos::Session>(api.get(), prefs.get(),
                                                    std::make_unique<FakeTokenStore>(&secrets));
        await(session->init()); // nothing stored: ready, signed out
    }

    void signIn(const char *user)
    {
        await(session->_accept(
            videos::Json{{"token", std::string("tok-") + user}, {"user", {{"username", user}}}}));
    }

    // The requests whose path ends with `suffix`.
    int count(const QByteArray &suffix) const
    {
        return int(std::count_if(server.requests.cbegin(), server.requests.cend(),
                                 [&](const HttpRequest &r) { return r.rawPath.endsWith(suffix); }));
    }

    static HttpResponse json(int status, const QByteArray &body)
    {
        return HttpResponse{status, body, "application/json", {}, false};
    }

    static QString queryValue(const HttpRequest &r, const QString &key)
    {
        for (const auto &[k, v] : r.query) {
            if (k == key) {
                return v;
            }
        }
        return QStringLiteral("-");
    }

    QTemporaryDir dir;
    QNetworkAccessManager network;
    LoopbackServer server;
    // Outlives every client: a dropped sign-in discards its secret after the client is gone.
    inline static QHash<QString, QString> secrets;
    std::unique_ptr<videos::Preferences> prefs;
    std::unique_ptr<videos::Api> api;
    std::unique_ptr<videos::VideosService> service;
    std::unique_ptr<videos::Session> session;
};

} // namespace testing

Q_DECLARE_METATYPE(testing::HttpResponse)
