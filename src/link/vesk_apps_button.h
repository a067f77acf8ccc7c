#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace videos {

class VeskSuite;

// The apps button's state: the update badge and its tooltip, and the run's one background
// update check, started by the first button shown. That button also says what the check
// found: a package ready to install (with "Restart now") or an install picked up from an
// earlier run.
class VeskAppsButton : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("vesk_suite.h")
    QML_NAMED_ELEMENT(VeskAppsButtonController)
    Q_PROPERTY(videos::VeskSuite *suite READ suite WRITE setSuite NOTIFY suiteChanged)
    Q_PROPERTY(int updateCount READ updateCount NOTIFY updateCountChanged)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY updateCountChanged)

public:
    explicit VeskAppsButton(QObject *parent = nullptr);

    VeskSuite *suite() const { return m_suite; }
    void setSuite(VeskSuite *suite);
    int updateCount() const;
    QString toolTip() const;

    // Once the button's first frame is on screen.
    Q_INVOKABLE void startCheck();

Q_SIGNALS:
    void suiteChanged();
    void updateCountChanged();

private:
    QPointer<VeskSuite> m_suite;
    QMetaObject::Connection m_countWatch;
};

} // namespace videos
