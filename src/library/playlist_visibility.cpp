/*
 * Keeps the one table of playlist visibilities and derives from it the value list, the full and
 * short labels and the size line, all translated through t.
 */
#include "playlist_visibility.h"

#include "i18n/i18n.h"

#include <array>

namespace videos {

namespace {

struct VisibilityEntry
{
    const char *value;
    const char *label; // English, "short — explanation"
};

// Order here is the order offered in the drop-down; the short label is the text before " — ".
constexpr std::array kVisibilities{
    VisibilityEntry{"private", "Private — only you"},
    VisibilityEntry{"members", "Members — signed-in users only"},
    VisibilityEntry{"public", "Public — anyone can watch"},
};

const VisibilityEntry *entryOf(const QString &value)
{
    for (const VisibilityEntry &entry : kVisibilities) {
        if (value == QLatin1String(entry.value)) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

QStringList playlistVisibilities()
{
    QStringList values;
    for (const VisibilityEntry &entry : kVisibilities) {
        values.append(QString::fromLatin1(entry.value));
    }
    return values;
}

QString visibilityLabel(const QString &value)
{
    const VisibilityEntry *entry = entryOf(value);
    return t(entry ? QString::fromUtf8(entry->label) : value);
}

QString visibilityShortLabel(const QString &value)
{
    const VisibilityEntry *entry = entryOf(value);
    // E.g. "members" gives "Members"; an unknown "unlisted" is translated as it stands.
    return t(entry ? QString::fromUtf8(entry->label).section(QStringLiteral(" — "), 0, 0) : value);
}

QString playlistSizeLine(qint64 count, const QString &visibility)
{
    // Only a count of exactly 1 takes the singular: 0 gives "0 videos".
    const QString unit = count == 1 ? t(QStringLiteral("video")) : t(QStringLiteral("videos"));
    return QString::number(count) + QLatin1Char(' ') + unit + QStringLiteral(" · ") +
           visibilityShortLabel(visibility);
}

} // namespace videos
