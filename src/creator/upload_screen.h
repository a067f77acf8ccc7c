/*
 * Declares the QML controller for the upload form. Its properties are grouped by the signal that
 * refreshes them: prefills (`initialChanged`), form fields (`formChanged`), the server's
 * categories and limit (`metaChanged`), translated menus (`labelsChanged`), error and busy
 * (`stateChanged`), and the meter's progress (`progressChanged`). QML sets the prefills and
 * `requestId` before `componentComplete` calls `open`, which copies the prefills into the fields
 * once.
 */
#pragma once

#include "api/json.h"
#include "api/upload_file.h"
#include "creator/upload_meter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class UploadProgress;
class VideosService;

// Publishing a video: a file (with an optional poster) or a link, its details, and the
// upload itself with its progress. The view binds the fields; the screen replaces itself
// with the new video's watch page when the server has it.
class UploadScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(UploadController)
    Q_PROPERTY(int requestId READ requestId WRITE setRequestId NOTIFY requestIdChanged)
    Q_PROPERTY(QString initialTitle MEMBER m_initialTitle NOTIFY initialChanged)
    Q_PROPERTY(QString initialTags MEMBER m_initialTags NOTIFY initialChanged)
    Q_PROPERTY(QString initialCategory MEMBER m_initialCategory NOTIFY initialChanged)
    Q_PROPERTY(QString initialVisibility MEMBER m_initialVisibility NOTIFY initialChanged)

    Q_PROPERTY(bool linkMode READ linkMode WRITE setLinkMode NOTIFY formChanged)
    Q_PROPERTY(bool isShort READ isShort WRITE setIsShort NOTIFY formChanged)
    Q_PROPERTY(bool liveLink READ liveLink WRITE setLiveLink NOTIFY formChanged)
    Q_PROPERTY(bool aiMade READ aiMade WRITE setAiMade NOTIFY formChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(QString tags READ tags WRITE setTags NOTIFY formChanged)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY formChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY formChanged)
    Q_PROPERTY(QString visibility READ visibility WRITE setVisibility NOTIFY formChanged)
    Q_PROPERTY(QString videoFileName READ videoFileName NOTIFY formChanged)
    Q_PROPERTY(QString posterFileName READ posterFileName NOTIFY formChanged)

    Q_PROPERTY(QStringList categories READ categories NOTIFY metaChanged)
    Q_PROPERTY(int sizeLimitMb READ sizeLimitMb NOTIFY metaChanged)
    // The menus' {value, label} entries, labels in the current language.
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices NOTIFY labelsChanged)
    Q_PROPERTY(QVariantList visibilityChoices READ visibilityChoices NOTIFY labelsChanged)

    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY progressChanged)
public:
    // Used until meta answers, and when its "max_upload_mb" is absent or not a number.
    static constexpr int kDefaultSizeLimitMb = 300;

    // Uses the app's video service.
    explicit UploadScreen(QObject *parent = nullptr);
    UploadScreen(VideosService *service, QObject *parent);
    ~UploadScreen() override;

    int requestId() const { return m_requestId; }
    // Emits only on a change. The upload's success replaces the navigator entry with this id.
    void setRequestId(int id);
    // The callers' prefills, then the opening steps (also what componentComplete does).
    void setInitial(const QString &title, const QString &tags, const QString &category,
                    const QString &visibility);
    // Only the first call has any effect.
    Q_INVOKABLE void open();

    bool linkMode() const { return m_linkMode; }
    void setLinkMode(bool on) { setField(m_linkMode, on); }
    bool isShort() const { return m_isShort; }
    void setIsShort(bool on) { setField(m_isShort, on); }
    bool liveLink() const { return m_liveLink; }
    void setLiveLink(bool on) { setField(m_liveLink, on); }
    bool aiMade() const { return m_aiMade; }
    void setAiMade(bool on) { setField(m_aiMade, on); }
    QString title() const { return m_title; }
    void setTitle(const QString &text) { setField(m_title, text); }
    QString description() const { return m_description; }
    void setDescription(const QString &text) { setField(m_description, text); }
    QString tags() const { return m_tags; }
    void setTags(const QString &text) { setField(m_tags, text); }
    QString link() const { return m_link; }
    void setLink(const QString &text) { setField(m_link, text); }
    QString category() const { return m_category; }
    void setCategory(const QString &category) { setField(m_category, category); }
    QString visibility() const { return m_visibility; }
    // Keeps only the values listed by `visibilities()`.
    void setVisibility(const QString &visibility);
    QString videoFileName() const { return m_videoFile ? m_videoFile->name : QString(); }
    QString posterFileName() const { return m_poster ? m_poster->name : QString(); }

    QStringList categories() const { return m_categories; }
    // In megabytes, as meta gave it, for the view to show.
    int sizeLimitMb() const { return m_sizeLimitMb; }
    QVariantList categoryChoices() const;
    // Static: the labels depend only on the fixed table and the language.
    static QVariantList visibilityChoices();
    static QStringList visibilities();

    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    // The three progress values are read from the meter and are only announced when it says a
    // report is due.
    double progress() const { return m_meter.fraction(); }
    QString progressText() const { return m_meter.amountText(); }
    QString remainingText() const { return m_meter.remainingText(); }

    // The file picker's choice for "video", "audio" (both fill the video file) or "image"
    // (the poster). An empty URL means nothing was chosen.
    Q_INVOKABLE void choose(const QString &kind, const QUrl &file);
    // Emits only when a file was set.
    Q_INVOKABLE void clearVideoFile();
    // Sets an error for an empty link or a missing file, else starts the upload; ignored while
    // busy.
    Q_INVOKABLE void submit();
    // Stops the running upload; the form stays as it was.
    Q_INVOKABLE void cancel();

    // The meta answer's one step: categories, the preselected category and the size limit.
    void applyMeta(const Json &answer);

    void classBegin() override {}
    // Runs after QML has set the prefills and the request id.
    void componentComplete() override { open(); }

Q_SIGNALS:
    void requestIdChanged();
    void initialChanged();
    void formChanged();
    void metaChanged();
    void labelsChanged();
    void stateChanged();
    void progressChanged();

private:
    // Every form setter goes through here, so `formChanged` fires only on a real change.
    template <typename T> void setField(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            Q_EMIT formChanged();
        }
    }
    QCoro::Task<> fetchMeta();
    QCoro::Task<> publish();
    QString titleToSend() const;
    void setError(const QString &text);
    void setBusy(bool busy);
    void onSent(qint64 bytes, qint64 total);
    static void snack(const QString &text);

    VideosService *m_service;
    int m_requestId = 0;
    bool m_opened = false;
    QString m_initialTitle, m_initialTags, m_initialCategory, m_initialVisibility;

    bool m_linkMode = false;
    bool m_isShort = false;
    bool m_liveLink = false;
    bool m_aiMade = false;
    QString m_title, m_description, m_tags, m_link;
    std::optional<UploadFile> m_videoFile;
    std::optional<UploadFile> m_poster;
    // These defaults match the .cpp's fallback, so the category is in the list before meta
    // arrives.
    QString m_category = QStringLiteral("Other");
    QString m_visibility = QStringLiteral("public");
    QStringList m_categories{QStringLiteral("Other")};
    int m_sizeLimitMb = kDefaultSizeLimitMb;

    QString m_error;
    bool m_busy = false;
    // Null outside an upload, or once its object is deleted.
    QPointer<UploadProgress> m_progress;
    // Restarted by each `publish`.
    UploadMeter m_meter;
};

} // namespace videos
