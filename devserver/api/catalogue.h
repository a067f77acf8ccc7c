#pragma once

#include <QStringList>

namespace devserver {

// The categories a video may have, "Other" last.
inline const QStringList &videoCategories()
{
    static const QStringList list{QStringLiteral("Music"),     QStringLiteral("Bhajans & Kirtan"),
                                  QStringLiteral("Cooking"),   QStringLiteral("Travel"),
                                  QStringLiteral("Education"), QStringLiteral("Sports"),
                                  QStringLiteral("Comedy"),    QStringLiteral("Technology"),
                                  QStringLiteral("Family"),    QStringLiteral("Other")};
    return list;
}

// Who may watch a video: anyone, signed-in users, anyone with the link, only the owner.
inline const QStringList &videoVisibilities()
{
    static const QStringList list{QStringLiteral("public"), QStringLiteral("members"),
                                  QStringLiteral("unlisted"), QStringLiteral("private")};
    return list;
}

inline const QStringList &playlistVisibilities()
{
    static const QStringList list{QStringLiteral("private"), QStringLiteral("members"),
                                  QStringLiteral("public")};
    return list;
}

} // namespace devserver
