/*
 * Builds one topic from its JSON object. Four text fields are read through `coerce`, and its
 * "items" become cards for the model.
 */
#include "vizarezev_group.h"

#include "api/coerce.h"

namespace videos {

VizarezevGroup::VizarezevGroup(const Json &group, QObject *parent)
    : QObject(parent), m_icon(coerce::str(coerce::member(group, "icon"))),
      m_label(coerce::str(coerce::member(group, "label"))),
      m_tags(coerce::str(coerce::member(group, "tags"))),
      m_category(coerce::str(coerce::member(group, "category")))
{
    m_cards.append(cardsOf(coerce::member(group, "items")));
}

QList<VideoCard> VizarezevGroup::cardsOf(const Json &list)
{
    QList<VideoCard> cards;
    // A non-array gives no cards; items that are not objects are skipped.
    if (!list.is_array()) {
        return cards;
    }
    for (const Json &item : list) {
        if (item.is_object()) {
            cards.append(VideoCard::fromJson(item));
        }
    }
    return cards;
}

} // namespace videos
