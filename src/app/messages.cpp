#include "messages.h"

#include <QJSEngine>

namespace videos {

Messages &Messages::instance()
{
    static Messages *messages = new Messages; // lives for the whole run
    return *messages;
}

Messages *Messages::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

} // namespace videos
