#pragma once

#include <QList>
#include <QString>

namespace videos {

struct Language
{
    QString code;
    QString name;       // in its own script, for the language menu
    QString shortLabel; // for the app bar's language button
};

// The 17 languages in menu order; English first.
const QList<Language> &supportedLanguages();
const Language *findLanguage(const QString &code);

} // namespace videos
