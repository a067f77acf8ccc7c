/*
 * Drives the upload form. `open` copies the caller's prefills into the fields and asks the service
 * for meta (categories and a size limit). `choose` reads a picked file, and `submit` checks the
 * form before starting `publish`. `publish` builds an `UploadRequest`, feeds the byte reports into
 * the `UploadMeter`, and on success swaps this screen for the watch page. The menus' labels are
 * refreshed on a language change or a meta change. Each coroutine holds a `QPointer` to the screen
 * and stops touching members once the screen is gone.
 */
#include "upload_screen.h"

#include "api/api.h"
#include "api/coerce.h"
#include "api/errors.h"
#include "api/upload_progress.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "legal/vesk_legal.h"
#include "store/session.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <cmath>

namespace videos {

namespace {

// The fallback category, both before meta arrives and when meta lists none.
const QString kOther = QStringLiteral("Other");

struct Visibility
{
    const char *value;
    const char *label;
};

// `value` is what is sent and what `visibilities()` accepts. `label` goes through `t()` for the
// menu. The order here is the menu's order.
constexpr Visibility kVisibilities[] = {
    {"public", "Public — anyone can watch"},
    {"unlisted", "Unlisted — only people with the link"},
    {"members", "Members — signed-in users only"},
    {"draft", "Draft — only you"},
};

// "max_upload_mb": a number cut to its integer part; absent, null or not a number gives
// the default.
int sizeLimitOf(const Json &value)
{
    // An integer is clamped to 0..INT_MAX, so -5 gives 0.
    if (value.is_number_integer()) {
        return int(std::clamp<qint64>(coerce::integer(value), 0, INT_MAX));
    }
    // 512.9 gives 512. NaN or infinity gives the default of 300, and so does a string or null.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A float beyond int would be undefined when converted.
        return std::isfinite(number) ? int(std::clamp(std::trunc(number), 0.0, double(INT_MAX)))
                                     : UploadScreen::kDefaultSizeLimitMb;
    }
    return UploadScreen::kDefaultSizeLimitMb;
}

QVariantMap choice(const QString &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// The chosen file, by its path when it has one, else by its content.
UploadFile readChoice(const QUrl &url)
{
    // A local file is checked and kept by its path. Any other URL is read whole into memory.
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        QFile file(path);
        // Opened once now, so an unreadable choice is told at once rather than at Publish.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            // A missing file is reported as "No such file". Otherwise the message is QFile's own
            // error text.
            throw LocalFileError(file.exists() ? file.errorString().toStdString()
                                               : std::string("No such file"));
        }
        return UploadFile::fromPath(QFileInfo(path).fileName(), path);
    }
    // "qrc:/a/b.mp4" becomes ":/a/b.mp4", the form QFile opens resources by. Other schemes are
    // passed on as the URL's text.
    const QString resource =
        url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toString();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        throw LocalFileError(file.errorString().toStdString());
    }
    return UploadFile::fromBytes(url.fileName(), file.readAll());
}

} // namespace

UploadScreen::UploadScreen(QObject *parent) : UploadScreen(VideosApp::instance().videos(), parent)
{
}

UploadScreen::UploadScreen(VideosService *service, QObject *parent)
    : QObject(parent), m_service(service)
{
    // Category labels depend on both the language and the meta list, so either change refreshes
    // them.
    connect(&I18n::instance(), &I18n::appLangChanged, this, &UploadScreen::labelsChanged);
    connect(this, &UploadScreen::metaChanged, this, &UploadScreen::labelsChanged);
}

UploadScreen::~UploadScreen() = default;

void UploadScreen::setRequestId(int id)
{
    if (id != m_requestId) {
        m_requestId = id;
        Q_EMIT requestIdChanged();
    }
}

void UploadScreen::setInitial(const QString &title, const QString &tags, const QString &category,
                              const QString &visibility)
{
    m_initialTitle = title;
    m_initialTags = tags;
    m_initialCategory = category;
    m_initialVisibility = visibility;
    Q_EMIT initialChanged();
}

void UploadScreen::open()
{
    // Runs once, so a manual `open` and the later `componentComplete` do not both prefill or
    // fetch.
    if (m_opened) {
        return;
    }
    m_opened = true;
    m_title = m_initialTitle;
    m_tags = m_initialTags;
    // The prefilled category is shown before meta arrives, with "Other" after it. Just {"Other"}
    // is used when the prefill is "Other" itself, so it is not listed twice.
    if (!m_initialCategory.isEmpty()) {
        m_category = m_initialCategory;
        m_categories = m_initialCategory == kOther ? QStringList{kOther}
                                                   : QStringList{m_initialCategory, kOther};
    }
    // An unknown prefilled visibility is ignored and "public" stays.
    if (visibilities().contains(m_initialVisibility)) {
        m_visibility = m_initialVisibility;
    }
    Q_EMIT formChanged();
    Q_EMIT metaChanged();
    // Not awaited: the form is usable on its defaults while meta loads.
    fetchMeta();
}

QCoro::Task<> UploadScreen::fetchMeta()
{
    QPointer<UploadScreen> self(this);
    Json answer;
    try {
        answer = co_await m_service->meta();
    } catch (const std::exception &) {
        co_return; // the defaults stay
    }
    // The screen may have been destroyed during the wait.
    if (self) {
        applyMeta(answer);
    }
}

void UploadScreen::applyMeta(const Json &answer)
{
    QStringList categories;
    if (const Json &list = coerce::member(answer, "categories"); list.is_array()) {
        for (const Json &entry : list) {
            categories << coerce::str(entry);
        }
    }
    // An empty list has no last entry to fall back on: read it like an absent one.
    if (categories.isEmpty()) {
        categories = {kOther};
    }
    m_categories = categories;
    // A prefill the server lists wins. Otherwise a category missing from the list falls back to
    // the last entry. Example: with {Music, Travel, Other} and a prefill of "Cooking", the
    // category becomes "Other".
    if (!m_initialCategory.isEmpty() && categories.contains(m_initialCategory)) {
        m_category = m_initialCategory;
    }
    m_sizeLimitMb = sizeLimitOf(coerce::member(answer, "max_upload_mb"));
    if (!categories.contains(m_category)) {
        m_category = categories.last();
    }
    Q_EMIT metaChanged();
    Q_EMIT formChanged();
}

void UploadScreen::setVisibility(const QString &visibility)
{
    // Values outside the table are dropped without an error.
    if (visibilities().contains(visibility)) {
        setField(m_visibility, visibility);
    }
}

QVariantList UploadScreen::categoryChoices() const
{
    QVariantList choices;
    for (const QString &category : m_categories) {
        // The value stays untranslated; only the label goes through `t()`.
        choices << choice(category, t(category));
    }
    return choices;
}

QStringList UploadScreen::visibilities()
{
    QStringList values;
    for (const Visibility &v : kVisibilities) {
        values << QString::fromUtf8(v.value);
    }
    return values;
}

QVariantList UploadScreen::visibilityChoices()
{
    QVariantList choices;
    for (const Visibility &v : kVisibilities) {
        choices << choice(QString::fromUtf8(v.value), t(QString::fromUtf8(v.label)));
    }
    return choices;
}

void UploadScreen::choose(const QString &kind, const QUrl &file)
{
    if (file.isEmpty()) {
        return; // nothing chosen: the previous choice stays
    }
    std::optional<UploadFile> chosen;
    try {
        chosen = readChoice(file);
    } catch (const std::exception &e) {
        snack(t(QStringLiteral("Could not open the file")) + QStringLiteral(": ") +
              QString::fromStdString(e.what()));
        return;
    }
    // Any kind other than "image" fills the video file.
    if (kind == QLatin1String("image")) {
        m_poster = std::move(chosen);
    } else {
        m_videoFile = std::move(chosen); // a sound file goes in the video's place
    }
    Q_EMIT formChanged();
}

void UploadScreen::clearVideoFile()
{
    if (m_videoFile) {
        m_videoFile.reset();
        Q_EMIT formChanged();
    }
}

QString UploadScreen::titleToSend() const
{
    // The title falls back to the typed text, then the file's name, then "Untitled". "  " typed
    // with "clip.mp4" chosen sends "clip.mp4".
    const QString typed = m_title.trimmed();
    if (!typed.isEmpty()) {
        return typed;
    }
    // Also in link mode, where the file itself is not sent.
    return m_videoFile ? m_videoFile->name : QStringLiteral("Untitled");
}

void UploadScreen::submit()
{
    // Keeps a second tap from starting a second upload while one runs.
    if (m_busy) {
        return;
    }
    setError({});
    if (m_linkMode && m_link.trimmed().isEmpty()) {
        setError(t(QStringLiteral("Paste a YouTube, Vimeo or video link.")));
        return;
    }
    if (!m_linkMode && !m_videoFile) {
        setError(t(QStringLiteral("Choose a video file first.")));
        return;
    }
    // The task is not awaited. It runs until its first suspension and then continues on its own.
    publish();
}

QCoro::Task<> UploadScreen::publish()
{
    QPointer<UploadScreen> self(this);
    setBusy(true);
    UploadRequest request;
    request.category = m_category;
    request.title = titleToSend();
    // Link mode sends no file even when one is chosen. The poster is sent in both modes.
    request.videoFile = m_linkMode ? std::nullopt : m_videoFile;
    request.visibility = m_visibility;
    request.description = m_description.trimmed();
    request.tags = m_tags.trimmed();
    request.url = m_linkMode ? m_link.trimmed() : QString();
    request.isShort = m_isShort;
    request.isLive = m_linkMode && m_liveLink;
    request.aiMade = m_aiMade;
    request.poster = m_poster;
    // Taken now for the "could not open" message in the catch below.
    const QString fileName = request.videoFile ? request.videoFile->name : QString();

    // Owned by the screen, so it goes with it. `m_progress` lets `cancel()` reach it.
    auto *progress = new UploadProgress(this);
    m_progress = progress;
    connect(progress, &UploadProgress::sent, this, &UploadScreen::onSent);
    // Resets the pace and the throttle left from any earlier upload.
    m_meter.start();
    Q_EMIT progressChanged();

    std::optional<VideoCard> card;
    std::optional<ApiException> refusal;
    QString failure;
    bool cancelled = false;
    // `ApiException` is a server refusal. A `NetworkError` with `OperationCanceledError` is
    // treated as a cancel rather than a failure.
    try {
        card = co_await m_service->upload(request, progress);
    } catch (const ApiException &e) {
        refusal = e;
    } catch (const NetworkError &e) {
        cancelled = e.code() == QNetworkReply::OperationCanceledError;
        failure = t(QStringLiteral("Upload failed — check your connection and try again."));
    } catch (const LocalFileError &) {
        failure = t(QStringLiteral("Could not open the file")) + QStringLiteral(": ") + fileName;
    } catch (const std::exception &) {
        failure = t(QStringLiteral("Upload failed — check your connection and try again."));
    }
    // Destroyed while uploading: `progress` was a child of this and is already gone.
    if (!self) {
        co_return;
    }
    m_progress = nullptr;
    progress->deleteLater();
    if (card) {
        setBusy(false);
        snack(t(QStringLiteral("Uploaded!")));
        // `m_requestId` names this screen's entry, so the watch page takes its place.
        Navigator::instance().replace(m_requestId, QStringLiteral("watch/WatchScreen.qml"),
                                      {{QStringLiteral("card"), QVariant::fromValue(*card)},
                                       {QStringLiteral("goLive"), false}});
        co_return;
    }
    if (cancelled) {
        // A cancel only shows a message; the error line stays empty and the form stays as it was.
        snack(t(QStringLiteral("Upload cancelled.")));
    } else if (refusal) {
        if (refusal->endsSignIn()) {
            // A refusal that ends the sign-in marks the session expired. Its message or the rules
            // prompt still follows.
            Session::instance().expired();
        }
        if (isRulesError(*refusal)) {
            // The upload is not retried after the rules are accepted. The user is asked to press
            // Publish again, and only if the screen survived the prompt.
            const bool accepted = co_await ensureRules(this, m_service->api());
            if (self && accepted) {
                setError(t(QStringLiteral("Thank you. Please try again.")));
            }
        } else {
            setError(t(refusal->message()));
        }
    } else {
        setError(failure);
    }
    // Every path that is not a success reaches here; busy is cleared only while the screen still
    // exists.
    if (self) {
        setBusy(false);
    }
}

void UploadScreen::cancel()
{
    if (m_progress) {
        m_progress->cancel();
    }
}

void UploadScreen::onSent(qint64 bytes, qint64 total)
{
    // The meter decides when a report is worth a repaint.
    if (m_meter.update(bytes, total)) {
        Q_EMIT progressChanged();
    }
}

void UploadScreen::setError(const QString &text)
{
    // Emits only on a real change, so clearing an already empty error makes no signal.
    if (text != m_error) {
        m_error = text;
        Q_EMIT stateChanged();
    }
}

void UploadScreen::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT stateChanged();
    }
}

void UploadScreen::snack(const QString &text)
{
    Messages::instance().show(text);
}

} // namespace videos
