#pragma once

#include "components/video_card_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace videos {

// One strip of the library: the first cards of a list (the rest is behind "See all"), and
// whether the list has arrived at least once.
class LibraryStrip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Strips come from the library controller.")
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(videos::VideoCardModel *cards READ cards CONSTANT)
public:
    static constexpr int kMost = 12;

    using QObject::QObject;

    bool loaded() const { return m_loaded; }
    VideoCardModel *cards() { return &m_cards; }
    // Replaces the strip with the first kMost cards of `list`.
    void show(const QList<VideoCard> &list);

Q_SIGNALS:
    void loadedChanged();

private:
    VideoCardModel m_cards;
    bool m_loaded = false;
};

} // namespace videos
