#pragma once

#include "components/video_card_model.h"

namespace videos {

// A playlist's videos: cards whose meta line is the channel and the views only, as the
// rows of a playlist show them.
class PlaylistVideos : public videos::VideoCardModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Playlist videos come from the playlist controller.")
public:
    using VideoCardModel::VideoCardModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace videos
