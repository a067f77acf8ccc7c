/*
 * Backs the home bar's help button for QML: a tooltip re-read whenever the app language changes,
 * and pushing the help page onto the navigator.
 */
#include "vesk_help_button.h"

#include "app/navigator.h"
#include "i18n/i18n.h"
#include "vesk_texts.h"

namespace videos {

VeskHelpButton::VeskHelpButton(QObject *parent) : QObject(parent)
{
    connect(&I18n::instance(), &I18n::appLangChanged, this, &VeskHelpButton::tooltipChanged);
}

QString VeskHelpButton::tooltip() const
{
    return rt(QStringLiteral("Help & support"));
}

void VeskHelpButton::open()
{
    Navigator::instance().push(QString::fromLatin1(kPage));
}

} // namespace videos
