/*
 * Exposes a list of `VideoCard` records to QML views, working out the shown values (absolute
 * thumbnail, meta line, resume fraction) on each read instead of storing them. `clear`, `append`,
 * `removeCard` and `replace` make the matching model notifications and emit `countChanged` when
 * the row count can change. A language change refreshes only the meta role, since it alone holds
 * translated text.
 */
#include "video_card_model.h"

#include "api/api.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "utils/vformat.h"

namespace videos {

VideoCardModel::VideoCardModel(QObject *parent) : QAbstractListModel(parent)
{
    // Relative ages and unit words are language-dependent.
    connect(&I18n::instance(), &I18n::appLangChanged, this, [this] {
        // An empty list is skipped because `index(-1)` would be invalid.
        if (!m_cards.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(int(m_cards.size()) - 1), {MetaRole});
        }
    });
}

int VideoCardModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: every valid parent has no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

double VideoCardModel::resumeFraction(const VideoCard &card)
{
    // If the text gives 360 seconds, a resume of 90 gives 0.25, and a resume of 400 is clamped to
    // 1.
    const qint64 seconds = vformat::durationSeconds(card.durationText());
    if (card.resume <= 0 || seconds <= 0) {
        return 0;
    }
    return std::clamp(double(card.resume) / double(seconds), 0.0, 1.0);
}

QVariant VideoCardModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty value instead of reading out of range.
    if (!index.isValid() || index.row() >= m_cards.size()) {
        return {};
    }
    const VideoCard &c = m_cards.at(index.row());
    switch (role) {
    case IdRole:
        return c.id;
    case SrcRole:
        return c.src;
    case TitleRole:
        return c.title;
    case ChannelRole:
        return c.channel;
    case OwnerRole:
        return c.owner;
    case ThumbRole:
        // The thumbnail is resolved against the API on each read; an empty one stays empty.
        return c.thumb.isEmpty() ? QString() : VideosApp::instance().api()->abs(c.thumb);
    case DurationRole:
        return c.durationText();
    case IsLiveRole:
        return c.isLive;
    case IsShortRole:
        return c.isShort;
    case AiMadeRole:
        return c.aiMade;
    case ResumeFractionRole:
        return resumeFraction(c);
    case AvatarInitialRole:
        return vformat::initial(c.channel);
    case MetaRole:
        // Built on each read from translated helpers, so a language change needs only
        // `dataChanged`.
        return c.channel + QStringLiteral(" · ") + vformat::viewsLabel(c.views) +
               QStringLiteral(" · ") + vformat::ago(c.createdAt);
    case CardRole:
        return QVariant::fromValue(c);
    case IsNewRole:
        return c.isNew;
    default:
        return {};
    }
}

QHash<int, QByteArray> VideoCardModel::roleNames() const
{
    // These are the names QML binds to; some differ from the enum, such as `videoId` and
    // `thumbUrl`.
    return {{IdRole, "videoId"},
            {SrcRole, "src"},
            {TitleRole, "title"},
            {ChannelRole, "channel"},
            {OwnerRole, "owner"},
            {ThumbRole, "thumbUrl"},
            {DurationRole, "duration"},
            {IsLiveRole, "isLive"},
            {IsShortRole, "isShort"},
            {AiMadeRole, "aiMade"},
            {ResumeFractionRole, "resumeFraction"},
            {AvatarInitialRole, "avatarInitial"},
            {MetaRole, "meta"},
            {CardRole, "card"},
            {IsNewRole, "isNew"}};
}

void VideoCardModel::clear()
{
    // An empty list makes no reset and no count signal.
    if (m_cards.isEmpty()) {
        return;
    }
    beginResetModel();
    m_cards.clear();
    endResetModel();
    Q_EMIT countChanged();
}

void VideoCardModel::append(const QList<VideoCard> &cards)
{
    if (cards.isEmpty()) {
        return;
    }
    const int first = int(m_cards.size());
    // New rows go at the end: 10 cards plus 5 makes rows 10 to 14.
    beginInsertRows({}, first, first + int(cards.size()) - 1);
    m_cards.append(cards);
    endInsertRows();
    Q_EMIT countChanged();
}

void VideoCardModel::removeCard(const VideoCard &card)
{
    // Only a card with both the same id and the same source matches, and only the first match is
    // removed.
    const auto found = std::find_if(m_cards.cbegin(), m_cards.cend(), [&](const VideoCard &c) {
        return c.id == card.id && c.src == card.src;
    });
    if (found == m_cards.cend()) {
        return;
    }
    const int row = int(found - m_cards.cbegin());
    beginRemoveRows({}, row, row);
    m_cards.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void VideoCardModel::replace(const QList<VideoCard> &cards)
{
    // A different count resets the model; the same count copies in place and marks every row and
    // role changed.
    if (cards.size() != m_cards.size()) {
        clear();
        append(cards);
        return;
    }
    m_cards = cards;
    if (!m_cards.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_cards.size()) - 1));
    }
}

QVariant VideoCardModel::cardAt(int row) const
{
    // Rows out of range give an invalid variant.
    return row >= 0 && row < m_cards.size() ? QVariant::fromValue(m_cards.at(row)) : QVariant();
}

} // namespace videos
