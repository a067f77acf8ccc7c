#pragma once

#include "api/json.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class Api;

// The creator's overview of their channel: totals, the views of the last 30 days, the
// storage used, their videos (also as CSV for a spreadsheet) and the latest comments. The
// server computes every number; this screen only reads its answer.
class StudioScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(StudioController)
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList totals READ totals NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY changed)
    Q_PROPERTY(double storageFraction READ storageFraction NOTIFY changed)
    Q_PROPERTY(QString storageText READ storageText NOTIFY changed)
    Q_PROPERTY(QVariantList videos READ videos NOTIFY changed)
    Q_PROPERTY(QVariantList recentComments READ recentComments NOTIFY changed)
public:
    // What the body shows: an answer, once there is one, stays on screen.
    enum class View { Loading, Error, Page };
    Q_ENUM(View)

    explicit StudioScreen(QObject *parent = nullptr);
    StudioScreen(Api *api, QObject *parent);

    View view() const;
    QString error() const { return m_error.value_or(QString()); }
    bool loading() const { return m_loading; }
    // {label, value} per total, in the order of the cards.
    QVariantList totals() const;
    // {day, n, whole, text} per day of the chart, in the answer's order.
    QVariantList bars() const;
    QString chartTitle() const;
    double storageFraction() const;
    QString storageText() const;
    // {title, line} per video.
    QVariantList videos() const;
    // {line, title} per comment.
    QVariantList recentComments() const;

    void classBegin() override {}
    void componentComplete() override { reload(); }

    Q_INVOKABLE void reload();
    // Puts the video list on the clipboard as CSV and says so.
    Q_INVOKABLE void copyCsv();
    Q_INVOKABLE void openVideo(int row);
    // Opens the upload screen (pre-set to a category when one is given) and reloads when it
    // closes.
    Q_INVOKABLE void upload(const QString &category = {});

    // The video list as the CSV text that "Copy CSV" copies.
    static QString csv(const Json &videos);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> openUpload(QString category);
    const Json &member(const char *key) const;
    const Json &videoList() const;

    Api *m_api;
    std::optional<Json> m_answer;
    std::optional<QString> m_error;
    bool m_loading = false;
    int m_generation = 0; // bumps on reload, so only the latest answer is shown
};

} // namespace videos
