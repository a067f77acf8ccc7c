#pragma once

#include "api/api.h"
#include "api/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace videos {

// The source a report names: "" for the root source, any other as it is.
QString reportSource(const QString &openedSrc);

// The report reasons of a legal status as {key, label} maps, in the server's order.
QVariantList reportReasons(const Json &status);

// Lets the user report a video ("video") or a comment ("video_comment") of `owner`:
// fetches the reasons, shows the report sheet, and tells the outcome as a transient
// message. `context` is the caller's screen; once it is gone nothing more is shown.
QCoro::Task<void> showReportSheet(QPointer<QObject> context, Api *api, QString kind, QString owner,
                                  QString src, qint64 id);

// The report sheet's state: the chosen reason, the note, and the sending of the report.
// The view closes itself with true on sent().
class ReportSheet : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ReportSheetController)
    Q_PROPERTY(videos::Api *api READ api WRITE setApi NOTIFY changed)
    // Each a map {key, label}, in the order shown.
    Q_PROPERTY(QVariantList reasons MEMBER m_reasons NOTIFY changed)
    Q_PROPERTY(QString kind MEMBER m_kind NOTIFY changed)
    Q_PROPERTY(qint64 targetId MEMBER m_targetId NOTIFY changed)
    Q_PROPERTY(QString src MEMBER m_src NOTIFY changed)
    Q_PROPERTY(QString owner MEMBER m_owner NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(int maxNoteLength READ maxNoteLength CONSTANT)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
public:
    static constexpr int kMaxNoteLength = 1000;

    explicit ReportSheet(QObject *parent = nullptr);
    ReportSheet(Api *api, QObject *parent = nullptr);

    Api *api() const { return m_api; }
    void setApi(Api *api);
    QString reason() const { return m_reason; }
    void setReason(const QString &key);
    QString note() const { return m_note; }
    // Keeps at most kMaxNoteLength characters.
    void setNote(const QString &note);
    int maxNoteLength() const { return kMaxNoteLength; }
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    bool canSend() const { return !m_reason.isEmpty() && !m_sending; }

    // Sends the report; on success emits sent(), else shows the failure in error.
    Q_INVOKABLE void send();

Q_SIGNALS:
    void changed();
    void sent();

private:
    Json report() const;

    Api *m_api;
    QVariantList m_reasons;
    QString m_kind;
    qint64 m_targetId = 0;
    QString m_src;
    QString m_owner;
    QString m_reason;
    QString m_note;
    bool m_sending = false;
    QString m_error;
};

} // namespace videos
