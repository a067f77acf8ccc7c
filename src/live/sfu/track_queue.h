#pragma once

#include <QHash>
#include <QString>
#include <deque>
#include <utility>

namespace videos {

// Tracks in the order they were published, with membership in constant time: a room can
// hold many participants, and every update of one must not walk them all.
class TrackQueue
{
public:
    bool contains(const QString &sid) const { return m_members.contains(sid); }
    bool isEmpty() const { return m_members.isEmpty(); }
    void append(const QString &sid)
    {
        if (!contains(sid)) {
            m_members.insert(sid, ++m_serial);
            m_order.emplace_back(sid, m_serial);
        }
    }
    void remove(const QString &sid)
    {
        m_members.remove(sid);
        if (m_order.size() > 2 * size_t(m_members.size()) + 64) {
            std::erase_if(m_order, [this](const Entry &entry) { return stale(entry); });
        }
    }
    QString takeFirst()
    {
        while (!m_order.empty()) {
            const Entry entry = m_order.front();
            m_order.pop_front();
            if (!stale(entry)) {
                m_members.remove(entry.first);
                return entry.first;
            }
        }
        return {};
    }
    QString last() const
    {
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
            if (!stale(*it)) {
                return it->first;
            }
        }
        return {};
    }

private:
    using Entry = std::pair<QString, quint64>; // a track removed and published again is new
    bool stale(const Entry &entry) const { return m_members.value(entry.first) != entry.second; }

    std::deque<Entry> m_order;
    QHash<QString, quint64> m_members;
    quint64 m_serial = 0;
};

} // namespace videos
