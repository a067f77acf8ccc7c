/*
 * Overrides only the meta role with channel and views; every other role and any out-of-range row
 * fall back to the base model.
 */
#include "playlist_videos.h"

#include "utils/vformat.h"

namespace videos {

QVariant PlaylistVideos::data(const QModelIndex &index, int role) const
{
    if (role != MetaRole || !index.isValid() || index.row() >= cards().size()) {
        return VideoCardModel::data(index, role);
    }
    const VideoCard &card = cards().at(index.row());
    return card.channel + QStringLiteral(" · ") + vformat::viewsLabel(card.views);
}

} // namespace videos
