/*
 * Shows at most kMost cards; the first show also flips loaded, once.
 */
#include "library_strip.h"

namespace videos {

void LibraryStrip::show(const QList<VideoCard> &list)
{
    m_cards.replace(list.mid(0, kMost));
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

} // namespace videos
