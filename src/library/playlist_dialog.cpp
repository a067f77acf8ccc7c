/*
 * Turns the playlist dialog's answer into a trimmed name and a visibility, and builds the
 * drop-down entries the QML dialog offers.
 */
#include "playlist_dialog.h"

#include "app/navigator.h"
#include "i18n/i18n.h"
#include "playlist_visibility.h"

#include <QVariantMap>

namespace videos {

QString playlistName(const QString &typed)
{
    return typed.trimmed();
}

QString chosenVisibility(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("private") : value;
}

// A map without a name, or with a name of only spaces, counts as no choice; e.g. {name: "  "}
// gives none, while {name: " Mix "} gives Mix with private visibility.
std::optional<PlaylistChoice> playlistChoice(const QVariant &result)
{
    const QVariantMap answer = result.toMap();
    const QString name = playlistName(answer.value(QStringLiteral("name")).toString());
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return PlaylistChoice{name,
                          chosenVisibility(answer.value(QStringLiteral("visibility")).toString())};
}

QCoro::Task<std::optional<PlaylistChoice>> askPlaylist(PlaylistQuestion question)
{
    const QVariantMap properties{
        {QStringLiteral("name"), question.name},
        {QStringLiteral("title"), t(question.title)},
        {QStringLiteral("visibility"), chosenVisibility(question.visibility)}};
    // Suspends until the sheet closes; its result is then checked like any other close result by
    // playlistChoice.
    const QVariant result = co_await Navigator::instance().openSheet(
        QStringLiteral("library/PlaylistDialog.qml"), properties);
    co_return playlistChoice(result);
}

QVariantList PlaylistRules::visibilityChoices(const QString &current) const
{
    QStringList values = playlistVisibilities();
    // An unknown current value is appended after the known ones so the drop-down can still show
    // and keep it.
    if (!current.isEmpty() && !values.contains(current)) {
        values.append(current);
    }
    QVariantList choices;
    for (const QString &value : values) {
        choices.append(QVariantMap{{QStringLiteral("value"), value},
                                   {QStringLiteral("label"), visibilityLabel(value)}});
    }
    return choices;
}

} // namespace videos
