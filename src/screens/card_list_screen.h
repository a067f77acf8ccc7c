#pragma once

#include "components/video_card_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace videos {

class Session;
class VideosService;

// A page that shows one list of cards fetched in one request: the spinner until the
// first answer, the error in its place while nothing was loaded, then the list (or its
// empty view). A failed reload keeps the list shown.
class CardListScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(videos::VideoCardModel *items READ items CONSTANT)
    Q_PROPERTY(View view READ view NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
public:
    enum class View { Spinner, Error, Empty, List };
    Q_ENUM(View)

    CardListScreen(VideosService *service, Session *session, QObject *parent);

    VideoCardModel *items() { return &m_items; }
    View view() const;
    QString error() const { return m_error; }
    bool loading() const { return m_loading; }

    void classBegin() override {}
    // Loads once QML has set the arguments.
    void componentComplete() override { reload(); }

    // Fetches the list again; the last reload started is the one shown.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void stateChanged();

protected:
    // The one request of a load.
    virtual QCoro::Task<QList<VideoCard>> fetch() = 0;
    // What follows a list that has just been shown.
    virtual QCoro::Task<> shown() { co_return; }
    // Shows a failure: the error takes the list's place only while nothing was loaded.
    void fail(const std::exception_ptr &error);

    VideosService *m_service;
    Session *m_session;
    VideoCardModel m_items;

private:
    QCoro::Task<> load();

    bool m_loaded = false;
    bool m_loading = false;
    QString m_error;
    int m_generation = 0; // bumps on reload, so an older answer is dropped
};

} // namespace videos
