#pragma once

#include "vesk_app.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace videos {

// The suite screens' own translations: English text → one translation per language of
// the table: the suite's twelve, then the app's four others, so the suite screens speak
// every language the app does. Languages without a column, and texts without a row, fall
// back to the app's catalogue. Only the current language's column is held.
class VeskTexts
{
public:
    // `table` is {"languages": [codes], "texts": {english: [translations]}}; a table that
    // does not read leaves every text to the catalogue.
    explicit VeskTexts(QByteArray table);
    // The table built into the program.
    static VeskTexts &shared();

    QString rt(const QString &text) const;

private:
    const QHash<QString, QString> &column(const QString &language) const;

    QByteArray m_table;
    mutable QString m_columnLanguage;
    mutable QHash<QString, QString> m_column;
};

QString rt(const QString &text);
// The app's description in the current language: the registry's own translation when it
// has one, else the suite table's.
QString veskAbout(const VeskApp &app);
// The translated label of a shared-profile key; an unknown key is looked up as it is.
QString veskFieldName(const QString &key);

} // namespace videos
