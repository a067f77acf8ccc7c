#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace videos {

// The window's stack of screens, reachable from C++ and QML. Screens are named by their
// QML file under the module ("screens/LoginScreen.qml"); a screen closes itself with a
// result that the opener may await.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Navigator &instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    // Pushes a screen; returns its request id.
    Q_INVOKABLE int push(const QString &screen, const QVariantMap &properties = {});
    // Pushes a screen and completes with its result when it closes (an invalid value when
    // it was left with the back action).
    QCoro::Task<QVariant> open(QString screen, QVariantMap properties = {});
    // A sheet over the current screen (a Popup by its QML file); completes with its result
    // when it closes (an invalid value when it was dismissed).
    Q_INVOKABLE int pushSheet(const QString &sheet, const QVariantMap &properties = {});
    QCoro::Task<QVariant> openSheet(QString sheet, QVariantMap properties = {});
    // Completes with the result of the screen or sheet `requestId` when it closes.
    QCoro::Task<QVariant> closing(int requestId);
    // Puts a screen in the place of the open screen `requestId` (which closes without a result).
    Q_INVOKABLE void replace(int requestId, const QString &screen,
                             const QVariantMap &properties = {});

    // The watch page of a card, and a channel's page, from any list of videos.
    Q_INVOKABLE void openVideo(const QVariant &card);
    // Returns the channel page's request id.
    Q_INVOKABLE int openChannel(const QString &owner, const QString &src);

    // Called by the stack once it exists: screens asked for before then are pushed now.
    Q_INVOKABLE void attachStack();

    // Called by the root when a pushed screen leaves the stack.
    Q_INVOKABLE void screenClosed(int requestId, const QVariant &result);
    // Called by a screen to close itself with a result.
    Q_INVOKABLE void close(int requestId, const QVariant &result = {});

Q_SIGNALS:
    void pushRequested(int requestId, const QString &screen, const QVariantMap &properties);
    void sheetRequested(int requestId, const QString &sheet, const QVariantMap &properties);
    void replaceRequested(int replacedId, int requestId, const QString &screen,
                          const QVariantMap &properties);
    void closeRequested(int requestId, const QVariant &result);
    void closed(int requestId, const QVariant &result);

private:
    Navigator() = default;
    int request(bool sheet, const QString &file, const QVariantMap &properties);
    struct Pending
    {
        int id;
        bool sheet;
        QString file;
        QVariantMap properties;
    };
    int m_nextId = 1;
    bool m_attached = false;
    QList<Pending> m_pending;
};

} // namespace videos
