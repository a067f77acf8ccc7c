#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

inline constexpr int kPlaylistNameMax = 140;

// What the playlist dialog was saved with.
struct PlaylistChoice
{
    QString name;
    QString visibility;
};

// The name as it is saved: without surrounding white space. Empty means nothing to save.
QString playlistName(const QString &typed);
// An empty choice of the drop-down counts as private.
QString chosenVisibility(const QString &value);
// The dialog's close result; none when it was cancelled or closed otherwise.
std::optional<PlaylistChoice> playlistChoice(const QVariant &result);

// What the playlist dialog starts from: empty for a new playlist, a playlist's own
// values when it is edited. `title` is English; it is shown translated.
struct PlaylistQuestion
{
    QString name;
    QString title = QStringLiteral("New playlist");
    QString visibility = QStringLiteral("private");
};

// Asks for a playlist's name and who can see it, in a dialog over the current screen.
QCoro::Task<std::optional<PlaylistChoice>> askPlaylist(PlaylistQuestion question = {});

// The dialog's rules for QML.
class PlaylistRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int nameMax READ nameMax CONSTANT)
public:
    using QObject::QObject;
    int nameMax() const { return kPlaylistNameMax; }
    Q_INVOKABLE QString acceptedName(const QString &typed) const { return playlistName(typed); }
    Q_INVOKABLE QString chosenVisibility(const QString &value) const
    {
        return videos::chosenVisibility(value);
    }
    // The drop-down's entries {value, label} in table order; a `current` value the table
    // does not know is kept as a last entry, so saving unchanged never alters it.
    Q_INVOKABLE QVariantList visibilityChoices(const QString &current) const;
};

} // namespace videos
