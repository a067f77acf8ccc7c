#pragma once

#include "api/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace videos {

// This program's id in the suite.
inline QString ownVeskId()
{
    return QStringLiteral("videos");
}

// One app of the suite, as the registry lists it.
struct VeskApp
{
    QString id;
    QString name;
    QString emoji;
    QString scheme;
    QString package;
    QString web;
    QString about;
    QString section;
    QHash<QString, QString> aboutT;
    std::optional<Json> android; // kept as received, never read here
    std::optional<Json> windows; // "build", "zip", "size" of the newest Windows build

    // `object` must be a JSON object whose "about_t", "android" and "windows" are objects,
    // null or absent (the registry checks this first).
    static VeskApp fromJson(const Json &object);
    // The app's web page on the suite server.
    QString webUrl(const QString &serverBase) const;
};

// A section of the apps page; title and about are English suite texts.
struct VeskSection
{
    QString id;
    QString emoji;
    QString title;
    QString about;
};

// The five sections, in the order of the apps page.
const QList<VeskSection> &veskSections();
// The suite's apps as known when this build was made, this program's own row among them.
const QList<VeskApp> &builtinVeskApps();
// `section` when it names one of the five, else the built-in row's, else "general".
QString veskSectionOf(const QString &id, const QString &section);

struct VeskSectionApps
{
    VeskSection section;
    QList<VeskApp> apps;
};
// The apps by section in the sections' order, each in list order; empty sections left out.
QList<VeskSectionApps> veskBySection(const QList<VeskApp> &apps);

} // namespace videos
