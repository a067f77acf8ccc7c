#pragma once

#include "components/video_card_model.h"
#include "family/vizarezev_group.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace videos {

class Session;
class VideosService;

// The family section "Dada-Zoza vu Deravirev": the server's summary, a recording button
// per topic, ideas, and the family's videos by topic. The server decides all of it; a
// recording opens the upload screen pre-filled for its topic.
class VizarezevScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(VizarezevController)
    Q_PROPERTY(View view READ view NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY textsChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY stateChanged)
    Q_PROPERTY(QQmlListProperty<videos::VizarezevGroup> groups READ groupList NOTIFY stateChanged)
    Q_PROPERTY(QStringList ideas READ ideas NOTIFY stateChanged)
    Q_PROPERTY(videos::VideoCardModel *other READ other CONSTANT)
    Q_PROPERTY(QString visibility READ visibility NOTIFY stateChanged)
public:
    enum class View { Spinner, Error, Page };
    Q_ENUM(View)

    explicit VizarezevScreen(QObject *parent = nullptr);
    VizarezevScreen(VideosService *service, Session *session, QObject *parent);

    View view() const;
    QString error() const { return m_error; }
    bool loading() const { return m_loading; }
    // "12 videos · 2 people in the family"
    QString summaryLine() const;
    bool showsEmpty() const { return m_loaded && m_total == 0; }
    QList<VizarezevGroup *> groups() const { return m_groups; }
    QQmlListProperty<VizarezevGroup> groupList() { return {this, &m_groups}; }
    VizarezevGroup *group(int index) const;
    QStringList ideas() const { return m_ideas; }
    VideoCardModel *other() { return &m_other; }
    QString visibility() const { return m_visibility; }
    qint64 total() const { return m_total; }
    qint64 familySize() const { return m_familySize; }

    void classBegin() override {}
    void componentComplete() override { reload(); }

    Q_INVOKABLE void reload();
    // Opens the upload screen for a topic; the page reloads when it closes.
    Q_INVOKABLE void record(int groupIndex);

Q_SIGNALS:
    void stateChanged();
    void textsChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> recordThenReload(int groupIndex);
    void show(const Json &answer);

    VideosService *m_service;
    Session *m_session;
    bool m_loaded = false;
    bool m_loading = false;
    QString m_error;
    int m_generation = 0; // bumps on reload, so an older answer is dropped
    QString m_visibility;
    QList<VizarezevGroup *> m_groups;
    VideoCardModel m_other;
    qint64 m_total = 0;
    qint64 m_familySize = 0;
    QStringList m_ideas;
};

} // namespace videos
