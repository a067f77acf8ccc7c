#pragma once

#include "vesk_profile.h"
#include "vesk_update.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class VeskSuite;

// The suite apps page: the suite's other apps by section, the shared details and Connect,
// and this program's update state with its download. Texts come translated through the
// suite table.
class VeskAppsPage : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("vesk_suite.h")
    QML_NAMED_ELEMENT(VeskAppsPageController)
    Q_PROPERTY(videos::VeskSuite *suite READ suite WRITE setSuite NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QStringList details READ details NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool updateOffered READ updateOffered NOTIFY changed)
    Q_PROPERTY(QString selfState READ selfState NOTIFY changed)
    Q_PROPERTY(QString selfEmoji READ selfEmoji NOTIFY changed)
    Q_PROPERTY(QString selfTitle READ selfTitle NOTIFY changed)
    Q_PROPERTY(QString packageNote READ packageNote NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY changed)

public:
    explicit VeskAppsPage(QObject *parent = nullptr);
    ~VeskAppsPage() override;

    VeskSuite *suite() const { return m_suite; }
    void setSuite(VeskSuite *suite);

    bool loading() const { return !m_installed; }
    QVariantList sections() const;
    QStringList details() const;
    bool connecting() const { return m_connecting; }
    bool checking() const { return m_checking; }
    // An offer this program installs itself (never where the system's package manager does).
    bool updateOffered() const;
    // "Up to date", or "Released" and the offered build's date.
    QString selfState() const;
    QString selfEmoji() const;
    // The download dialog's title: this program's emoji and name.
    QString selfTitle() const;
    // Where the system's package manager installs updates: says so, once updates were checked.
    QString packageNote() const { return m_packageNote; }
    bool downloading() const { return m_downloading; }
    // -1 until the download knows its size.
    double downloadFraction() const { return m_fraction; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void checkUpdates();
    Q_INVOKABLE void connectApps();
    Q_INVOKABLE void openApp(const QString &id);
    Q_INVOKABLE void update();
    Q_INVOKABLE QString rt(const QString &text) const;

Q_SIGNALS:
    void changed();
    // A transient message, translated.
    void message(const QString &text);

private:
    std::optional<VeskApp> ownApp() const;
    QCoro::Task<> loadAll();
    QCoro::Task<> runCheck();
    QCoro::Task<> runUpdate();
    QCoro::Task<> refreshInstalled();

    QPointer<VeskSuite> m_suite;
    std::optional<QStringList> m_installed;
    VeskProfile m_profile;
    std::optional<VeskUpdate> m_selfUpdate;
    bool m_connecting = false;
    bool m_checking = false;
    bool m_downloading = false;
    double m_fraction = -1;
    QString m_packageNote;
    QMetaObject::Connection m_registryWatch;
};

} // namespace videos
