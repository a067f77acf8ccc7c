#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace videos {

// The help button of the home shell's bar: its tooltip in the current language, and
// opening the help page.
class VeskHelpButton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VeskHelpButtonController)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY tooltipChanged)

public:
    static constexpr auto kPage = "link/VeskHelpPage.qml";

    explicit VeskHelpButton(QObject *parent = nullptr);

    QString tooltip() const;
    Q_INVOKABLE void open();

Q_SIGNALS:
    void tooltipChanged();
};

} // namespace videos
