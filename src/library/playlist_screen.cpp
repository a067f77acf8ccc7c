/*
 * Drives one playlist's page: fetch loads its record and videos from the service, and every edit
 * (moving or removing a video, renaming, changing visibility, deleting) is sent to the service and
 * replaced by its answer through answerOrReport. Loading state and the first-load error are kept
 * here, along with a changed flag that any successful edit sets and nothing clears. The size line
 * follows the item count, the playlist record and the app language.
 */
#include "playlist_screen.h"

#include "api/videos_service.h"
#include "app/videos_app.h"
#include "failure.h"
#include "i18n/i18n.h"
#include "playlist_dialog.h"
#include "playlist_visibility.h"

#include <QPointer>
#include <QVariantMap>

namespace videos {

PlaylistScreen::PlaylistScreen(QObject *parent)
    : PlaylistScreen(VideosApp::instance().videos(), parent)
{
}

PlaylistScreen::PlaylistScreen(VideosService *service, QObject *parent)
    : QObject(parent), m_service(service)
{
    // The size line uses a translated unit and the item count, so both sources re-emit it.
    connect(&I18n::instance(), &I18n::appLangChanged, this, &PlaylistScreen::sizeLineChanged);
    connect(&m_items, &VideoCardModel::countChanged, this, &PlaylistScreen::sizeLineChanged);
}

void PlaylistScreen::setPlaylist(const QVariant &playlist)
{
    m_playlist = playlist.value<Playlist>();
    Q_EMIT playlistChanged();
    Q_EMIT sizeLineChanged();
}

QString PlaylistScreen::sizeLine() const
{
    return playlistSizeLine(m_items.rowCount(), m_playlist.visibility);
}

void PlaylistScreen::load()
{
    // A load already running is not duplicated; the call is simply dropped.
    if (!m_loading) {
        fetch();
    }
}

QCoro::Task<> PlaylistScreen::fetch()
{
    // The screen may be destroyed while the request is pending; the guard is checked after
    // resuming, before any member is touched.
    QPointer<PlaylistScreen> self(this);
    setLoading(true);
    std::optional<PlaylistPage> answer;
    std::exception_ptr error;
    try {
        answer = co_await m_service->playlist(m_playlist.id);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        setLoading(false, failureOf(error).message);
        reportFailure(error, this);
        co_return;
    }
    // The server's record replaces the one passed in, so name and visibility refresh too.
    setPlaylist(QVariant::fromValue(answer->playlist));
    m_items.replace(answer->items);
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
    setLoading(false);
}

void PlaylistScreen::setLoading(bool loading, const QString &error)
{
    m_loading = loading;
    m_error = m_loaded ? QString() : error; // once loaded, the list stays and says nothing
    Q_EMIT loadingChanged();
}

QVariantList PlaylistScreen::menuOf(int row) const
{
    // With no items last is -1, so every row is rejected; with one item the menu holds only
    // remove.
    const int last = m_items.rowCount() - 1;
    if (row < 0 || row > last) {
        return {};
    }
    const auto entry = [](const char *value, const char *label) {
        return QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                           {QStringLiteral("label"), t(QString::fromLatin1(label))}};
    };
    QVariantList menu;
    if (row > 0) {
        menu << entry("up", "Move up");
    }
    if (row < last) {
        menu << entry("down", "Move down");
    }
    menu << entry("remove", "Remove from playlist");
    return menu;
}

QCoro::Task<> PlaylistScreen::changeItem(QString action, int row)
{
    if (row < 0 || row >= m_items.rowCount()) {
        co_return;
    }
    const VideoCard card = m_items.cards().at(row);
    const std::optional<QList<VideoCard>> answer =
        co_await answerOrReport(m_service->playlistItem(m_playlist.id, action, card), this);
    if (!answer) {
        co_return;
    }
    m_items.replace(*answer); // the server's order, never a local guess
    markChanged();
}

void PlaylistScreen::edit()
{
    askAndSave();
}

QCoro::Task<> PlaylistScreen::askAndSave()
{
    QPointer<PlaylistScreen> self(this);
    const std::optional<PlaylistChoice> choice = co_await askPlaylist(
        PlaylistQuestion{m_playlist.name, QStringLiteral("Edit playlist"), m_playlist.visibility});
    // A cancelled dialog or a closed screen saves nothing.
    if (self && choice) {
        co_await save(choice->name, choice->visibility);
    }
}

QCoro::Task<> PlaylistScreen::save(QString name, QString visibility)
{
    // The description goes back as it is: this screen never edits it.
    const std::optional<Playlist> answer = co_await answerOrReport(
        m_service->editPlaylist(m_playlist.id, m_playlist.description, name, visibility), this);
    if (!answer) {
        co_return;
    }
    setPlaylist(QVariant::fromValue(*answer));
    markChanged();
}

QCoro::Task<> PlaylistScreen::deletePlaylist()
{
    const std::optional<Json> answer =
        co_await answerOrReport(m_service->deletePlaylist(m_playlist.id), this);
    if (!answer) {
        co_return;
    }
    // Marked first, so changed is already true when deleted is emitted.
    markChanged();
    Q_EMIT deleted();
}

void PlaylistScreen::markChanged()
{
    // Fires changedChanged only on the first change; later edits leave the flag true.
    if (!m_changed) {
        m_changed = true;
        Q_EMIT changedChanged();
    }
}

} // namespace videos
