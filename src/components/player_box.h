#pragma once

#include "api/models.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace videos {

class Api;

// How a video's play record is shown: the file player for an uploaded file, a poster with
// a button that opens an outside site's page in the browser, or a short message.
struct PlayerChoice
{
    enum class Kind { File, Outside, Unplayable };
    Kind kind = Kind::Unplayable;
    QString url;    // the file's absolute address, or the address opened outside
    QString poster; // outside only; may be empty
};

PlayerChoice choosePlayer(const Play &play, const QString &thumb, const Api &api);
// The panel that opens an outside page: the external address when there is one.
PlayerChoice buildEmbed(const QString &embedUrl, const std::optional<QString> &externalUrl,
                        const QString &poster);
// The panel's button says "Watch on YouTube" for these, else "Watch in browser".
bool isYouTubeAddress(const QString &url);
// Hands a web address to the system; anything else, or a refusal, shows
// "Could not open the link.". True when the address was handed over.
bool openExternal(const QString &url);

// The same for QML.
class PlayerBoxRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    static PlayerBoxRules *create(QQmlEngine *, QJSEngine *);

    // {kind: "file" | "outside" | "none", url, poster}
    Q_INVOKABLE QVariantMap choose(const QVariant &play, const QString &thumb) const;
    Q_INVOKABLE bool isYouTube(const QString &url) const { return isYouTubeAddress(url); }
    Q_INVOKABLE bool open(const QString &url) const { return openExternal(url); }
};

} // namespace videos
