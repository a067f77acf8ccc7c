#pragma once

#include "api/json.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace videos {

class Api;

// The rules screen's state: which rules are asked for, the ticks, and the acceptance.
// The view closes itself with true on accepted().
class RulesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The legal status as JSON text, as handed to the screen.
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(bool platformNeeded READ platformNeeded WRITE setPlatformNeeded NOTIFY changed)
    Q_PROPERTY(bool socialNeeded READ socialNeeded WRITE setSocialNeeded NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(QStringList platformPoints READ platformPoints NOTIFY changed)
    Q_PROPERTY(QStringList socialPoints READ socialPoints NOTIFY changed)
    Q_PROPERTY(QString platformAcceptText READ platformAcceptText NOTIFY changed)
    Q_PROPERTY(QString privacyText READ privacyText NOTIFY changed)
    Q_PROPERTY(QString socialAcceptText READ socialAcceptText NOTIFY changed)
    Q_PROPERTY(bool platformTicked MEMBER m_platformTicked NOTIFY changed)
    Q_PROPERTY(bool privacyTicked MEMBER m_privacyTicked NOTIFY changed)
    Q_PROPERTY(bool socialTicked MEMBER m_socialTicked NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
public:
    explicit RulesController(QObject *parent = nullptr);
    RulesController(Api *api, QObject *parent = nullptr);

    QString status() const { return m_statusText; }
    void setStatus(const QString &json);
    bool platformNeeded() const { return m_platformNeeded; }
    void setPlatformNeeded(bool needed);
    bool socialNeeded() const { return m_socialNeeded; }
    void setSocialNeeded(bool needed);

    QString title() const;
    QString intro() const;
    QStringList platformPoints() const { return points("platform"); }
    QStringList socialPoints() const { return points("social"); }
    QString platformAcceptText() const { return text("platform", "accept_text"); }
    QString privacyText() const { return text("platform", "privacy_text"); }
    QString socialAcceptText() const { return text("social", "accept_text"); }
    bool saving() const { return m_saving; }
    QString error() const { return m_error; }
    // Every box the asked-for rules need is ticked.
    bool ready() const;

    // The full address of a legal page ("guidelines", "terms", "privacy", "grievance").
    Q_INVOKABLE QString linkAddress(const QString &key) const;
    Q_INVOKABLE void openLink(const QString &key) const;
    // Records the acceptance of the asked-for rules with the server.
    Q_INVOKABLE void accept();

Q_SIGNALS:
    void changed();
    void accepted();

private:
    QStringList points(const char *kind) const;
    QString text(const char *kind, const char *key) const;

    Api *m_api;
    QString m_statusText;
    Json m_status = Json::object();
    bool m_platformNeeded = false;
    bool m_socialNeeded = false;
    bool m_platformTicked = false;
    bool m_privacyTicked = false;
    bool m_socialTicked = false;
    bool m_saving = false;
    QString m_error;
};

} // namespace videos
