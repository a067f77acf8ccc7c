#pragma once

#include "components/video_card_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace videos {

class Session;
class VideosService;

// One server feed as an endless list of cards: paging, category chips, refresh, and
// the empty, error and sign-in states.
class FeedScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(FeedController)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY argumentsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY argumentsChanged)
    Q_PROPERTY(
        bool showCategories READ showCategories WRITE setShowCategories NOTIFY argumentsChanged)
    Q_PROPERTY(videos::VideoCardModel *items READ items CONSTANT)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString category READ category NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool needsLogin READ needsLogin NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int page READ page NOTIFY stateChanged)
    Q_PROPERTY(View view READ view NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY stateChanged)
public:
    // What takes the place of the grid.
    enum class View { Spinner, SignIn, Error, Grid, Empty };
    Q_ENUM(View)

    static constexpr double kPagingMargin = 600;

    explicit FeedScreen(QObject *parent = nullptr);
    FeedScreen(VideosService *service, Session *session, QObject *parent);

    QString tab() const { return m_tab; }
    void setTab(const QString &tab);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool showCategories() const { return m_showCategories; }
    void setShowCategories(bool show);

    VideoCardModel *items() { return &m_items; }
    QStringList categories() const { return m_categories; }
    QString category() const { return m_category; }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool needsLogin() const { return m_needsLogin; }
    QString error() const { return m_error; }
    int page() const { return m_page; }
    View view() const;
    QString emptyText() const;
    QString emptyIcon() const;

    void classBegin() override {}
    // The first page waits for the stored sign-in to be restored.
    void componentComplete() override;

    // Loads the chips (when shown) and the first page.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    // The list scrolled: fetch the next page when within the margin of its end.
    Q_INVOKABLE void scrolled(double position, double maxExtent);
    Q_INVOKABLE void chooseCategory(const QString &value);
    // The sign-in prompt: sign in, then reload when someone is signed in.
    Q_INVOKABLE void signIn();

Q_SIGNALS:
    void argumentsChanged();
    void categoriesChanged();
    void stateChanged();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> loadCategories();
    QCoro::Task<> signInThenReload();
    void sessionChanged();

    std::optional<QString> signedInUser() const;

    VideosService *m_service;
    Session *m_session;
    VideoCardModel m_items;
    QString m_tab = QStringLiteral("home");
    QString m_query;
    bool m_showCategories = false;
    bool m_complete = false; // QML has set the arguments
    bool m_started = false;
    QStringList m_categories;
    QString m_category;
    int m_page = 0;
    bool m_hasMore = false;
    bool m_loading = false;
    QString m_error;
    std::optional<QString> m_emptyReason;
    bool m_needsLogin = false;
    int m_generation = 0;          // bumps on reload, so a late page of an older list is dropped
    std::optional<QString> m_user; // who the list was loaded for
};

} // namespace videos
