#pragma once

#include <QString>
#include <QStringList>

namespace videos {

// Who can see a playlist: the values the server knows, in the order they are offered.
QStringList playlistVisibilities();

// The full translated label ("Private — only you"); a value the table does not know is
// shown as its own translation.
QString visibilityLabel(const QString &value);
// The label's part before " — " ("Private"), translated; unknown values as above.
QString visibilityShortLabel(const QString &value);
// A playlist's size and who sees it: "3 videos · Private", "1 video · Public".
QString playlistSizeLine(qint64 count, const QString &visibility);

} // namespace videos
