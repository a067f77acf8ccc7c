#pragma once

#include <QtCore/qglobal.h>

// Classes of the media library as other binaries see them. Windows needs the import side
// spelled out for data such as a class's meta-object; elsewhere it only sets visibility.
#if defined(VIDEOS_MEDIA_LIBRARY)
#define VIDEOS_MEDIA_EXPORT Q_DECL_EXPORT
#else
#define VIDEOS_MEDIA_EXPORT Q_DECL_IMPORT
#endif
