/*
 * Hands QML the shared MediaFramework instance, marked C++-owned so the engine never deletes it.
 */
#include "media_types.h"

#include <QQmlEngine>

namespace videos {

MediaFramework *MediaFrameworkForeign::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&MediaFramework::instance(), QQmlEngine::CppOwnership);
    return &MediaFramework::instance();
}

} // namespace videos
