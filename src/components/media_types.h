#pragma once

#include "media/file_player.h"
#include "media/media_framework.h"
#include "media/video_sink.h"

#include <QtQml/qqml.h>

namespace videos {

// The media library's types as this module shows them to QML; the library itself knows
// nothing of QML.

struct MediaFrameworkForeign
{
    Q_GADGET
    QML_FOREIGN(videos::MediaFramework)
    QML_NAMED_ELEMENT(MediaFramework)
    QML_SINGLETON
public:
    static MediaFramework *create(QQmlEngine *, QJSEngine *);
};

// Players come from `NowPlaying`, the run's one player; views only read and drive them.
struct FilePlayerForeign
{
    Q_GADGET
    QML_FOREIGN(videos::FilePlayer)
    QML_NAMED_ELEMENT(FilePlayerController)
    QML_UNCREATABLE("Players come from NowPlaying")
};

struct VideoSinkForeign
{
    Q_GADGET
    QML_FOREIGN(videos::VideoSink)
    QML_NAMED_ELEMENT(VideoSink)
    QML_UNCREATABLE("A video item's own sink")
};

} // namespace videos
