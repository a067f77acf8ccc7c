#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace videos {

class Session;
class VideosService;

// The main window's frame: the selected tab, the unread count and its badge, and the
// actions that need a signed-in user.
class HomeShell : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(ShellController)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(int unread READ unread NOTIFY unreadChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)
    Q_PROPERTY(QStringList tabIcons READ tabIcons CONSTANT)
public:
    static constexpr double kWideFrom = 800;
    static constexpr int kLibraryTab = 4;

    explicit HomeShell(QObject *parent = nullptr);
    HomeShell(VideosService *service, Session *session, QObject *parent);

    int selectedTab() const { return m_selected; }
    int unread() const { return m_unread; }
    QString badgeText() const { return badgeText(m_unread); }
    QStringList tabLabels() const;
    QStringList tabIcons() const;

    // "1".."9", "9+" from 10 on, "" for none.
    static QString badgeText(int unread);
    Q_INVOKABLE static bool isWide(double width) { return width >= kWideFrom; }

    void classBegin() override {}
    void componentComplete() override;

    // Shows a tab; selecting "You" asks the library to reload.
    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void openNotifications();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void signIn();
    // Opens an upload-type screen ("Upload" or "Go live"), signing in first when needed.
    Q_INVOKABLE void upload(const QString &screen = QStringLiteral("Upload"));
    // The rules check after the first frame, for a user signed in at that moment.
    Q_INVOKABLE void firstFrameShown();

Q_SIGNALS:
    void selectedTabChanged();
    void unreadChanged();
    void libraryReloadRequested();

private:
    void sessionChanged();
    void setUnread(int unread);
    QCoro::Task<> checkNotifications();
    QCoro::Task<> notificationsThenClear();
    QCoro::Task<> uploadSignedIn(QString screen);

    VideosService *m_service;
    Session *m_session;
    int m_selected = 0;
    int m_unread = 0;
    std::optional<QString> m_lastUser;
    bool m_checked = false;
};

} // namespace videos
