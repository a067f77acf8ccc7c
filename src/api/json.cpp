#include "json.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <optional>
#include <utility>
#include <vector>

namespace videos {

namespace {

// An object's members while it is being read. Unlike the tree's own member list, whose
// keys are const, these move when the list grows instead of being copied with their values.
using Member = std::pair<std::string, Json>;
using MemberList = std::vector<Member>;

// Up to this many members a repeated key is found by a scan; past it, through a hash index,
// so a wide object costs linear time, not a scan per member.
constexpr size_t kScanLimit = 8;

// Positions of an object's members, found by key: an open-addressing table of positions
// and their keys' hashes, sized once for the object. The hash is seeded per process, so a
// hostile answer cannot pick keys that all collide.
class KeyIndex
{
public:
    explicit KeyIndex(size_t members)
    {
        size_t size = 16;
        while (size < members * 2) {
            size *= 2;
        }
        m_slots.resize(size);
        m_mask = size - 1;
    }

    // Indexes the member at `position`; if an earlier member has the same key, returns
    // that one's position instead and indexes nothing.
    std::optional<size_t> insert(const MemberList &members, size_t position)
    {
        const std::string &key = members[position].first;
        const size_t hash =
            qHash(QByteArrayView(key.data(), qsizetype(key.size())), QHashSeed::globalSeed());
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (slot.position == kEmpty) {
                slot = {hash, position};
                return std::nullopt;
            }
            if (slot.hash == hash && members[slot.position].first == key) {
                return slot.position;
            }
        }
    }

private:
    static constexpr size_t kEmpty = ~size_t(0);
    struct Slot
    {
        size_t hash = 0;
        size_t position = kEmpty;
    };

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

std::optional<size_t> scanForKey(const MemberList &members, size_t position)
{
    for (size_t i = 0; i < position; ++i) {
        if (members[i].first == members[position].first) {
            return i;
        }
    }
    return std::nullopt;
}

// A repeated key keeps its first place and takes the last value, as the library's own
// reader does.
void foldRepeatedKeys(MemberList &members)
{
    std::optional<KeyIndex> index;
    if (members.size() > kScanLimit) {
        index.emplace(members.size());
    }
    size_t kept = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        if (kept != i) {
            members[kept] = std::move(members[i]);
        }
        const auto earlier = index ? index->insert(members, kept) : scanForKey(members, kept);
        if (earlier) {
            members[*earlier].second = std::move(members[kept].second);
        } else {
            ++kept;
        }
    }
    members.resize(kept);
}

// Builds the tree from the parser's events. Values are appended where they belong; the
// library's own builder inserts object members through a key search that costs time in
// proportion to the object's width, once per member.
class TreeBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return place(Json(value)); }
    bool string(string_t &value) { return place(Json(std::move(value))); }
    bool binary(binary_t &) { return false; } // JSON text has none

    bool start_object(size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    // Repeated keys are folded when the object closes.
    bool key(string_t &key)
    {
        MemberList &members = top().members;
        members.emplace_back(std::move(key), Json());
        m_slot = &members.back().second;
        return true;
    }

    bool parse_error(size_t, const std::string &, const nlohmann::detail::exception &)
    {
        return false;
    }

    Json takeRoot() { return std::move(m_root); }

private:
    // Frames past the depth stay allocated, so their member lists are reused by the next
    // object at that depth.
    struct Frame
    {
        Json *value = nullptr;
        MemberList members;
    };

    Frame &top() { return m_frames[m_depth - 1]; }

    // Puts a finished value where the parser is: the root, the end of the open array, or
    // the member whose key came last.
    Json *put(Json &&value)
    {
        if (m_depth == 0) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &container = *top().value;
        if (container.is_array()) {
            auto &elements = container.get_ref<Json::array_t &>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }
    bool place(Json &&value)
    {
        put(std::move(value));
        return true;
    }
    // An open container's place stays put: its parent grows only after it is closed.
    bool open(Json &&container)
    {
        if (m_depth >= size_t(kMaxJsonDepth)) {
            return false;
        }
        Json *placed = put(std::move(container));
        if (m_depth == m_frames.size()) {
            m_frames.emplace_back();
        }
        m_frames[m_depth++].value = placed;
        return true;
    }
    bool close()
    {
        Frame &frame = top();
        if (frame.value->is_object()) {
            foldRepeatedKeys(frame.members);
            auto &object = frame.value->get_ref<Json::object_t &>();
            object.reserve(frame.members.size());
            for (Member &member : frame.members) {
                object.emplace_back(std::move(member.first), std::move(member.second));
            }
            frame.members.clear();
        }
        --m_depth;
        return true;
    }

    Json m_root;
    std::vector<Frame> m_frames;
    size_t m_depth = 0;
    Json *m_slot = nullptr;
};

} // namespace

std::optional<Json> readJson(const QByteArray &bytes)
{
    // The parser rejects ill-formed UTF-8 inside strings; outside strings any non-ASCII
    // byte is a syntax error anyway.
    TreeBuilder builder;
    if (!Json::sax_parse(bytes.cbegin(), bytes.cend(), &builder)) {
        return std::nullopt;
    }
    return builder.takeRoot();
}

std::optional<Json> readJsonObject(const QByteArray &bytes)
{
    std::optional<Json> root = readJson(bytes);
    if (!root || !root->is_object()) {
        return std::nullopt;
    }
    return root;
}

Json parseJsonObject(const QByteArray &bytes)
{
    return readJsonObject(bytes).value_or(Json::object());
}

} // namespace videos
