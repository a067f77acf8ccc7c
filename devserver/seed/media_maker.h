#pragma once

#include <QList>
#include <QString>

namespace devserver {

// One generated demo file: a moving picture with a tone.
struct DemoMedia
{
    QString file;     // name under the media folder
    QString snapshot; // its first frame (JPEG), under the media folder
    int seconds = 0;
};

// Makes the demo media with GStreamer in `cache` (only what is missing, each file
// renamed into place when complete) and copies it into `mediaDir`. Files that cannot be
// made are left out.
QList<DemoMedia> prepareDemoMedia(const QString &cache, const QString &mediaDir);

} // namespace devserver
