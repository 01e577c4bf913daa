#pragma once

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kirt {

// The index both row views share: an open-addressed hash table over a row's entries (each
// slot holds an entry's index + 1; 0 is a free slot), at most half full. A row of ordinary size
// needs no memory beyond the view itself. Keys are UTF-16 (Qt's values) or UTF-8 (a parsed
// text); records look them up by their ASCII names, whose UTF-8 bytes are their UTF-16 units.
class RowKeyIndex {
public:
    // Length and three characters tell the keys of a record's row apart well enough for a
    // table that is at most half full, and cost far less than hashing every character.
    static size_t hash(QStringView key)
    {
        const qsizetype n = key.size();
        return n == 0 ? 0 : size_t(n) * 131 + key[0].unicode() * 31 + key[n / 2].unicode() * 7 + key[n - 1].unicode();
    }
    static size_t hash(std::string_view key)
    {
        const size_t n = key.size();
        return n == 0 ? 0 : n * 131 + uchar(key[0]) * 31 + uchar(key[n / 2]) * 7 + uchar(key[n - 1]);
    }
    static bool same(QStringView stored, QStringView key)
    {
        return stored.size() == key.size()
            && std::memcmp(stored.utf16(), key.utf16(), size_t(key.size()) * sizeof(char16_t)) == 0;
    }
    // A stored UTF-8 key with bytes beyond ASCII only matches a looked-up key with the same
    // units beyond ASCII, which records never look up.
    static bool same(std::string_view stored, QStringView key)
    {
        if (qsizetype(stored.size()) != key.size())
            return false;
        for (size_t i = 0; i < stored.size(); ++i) {
            if (char16_t(uchar(stored[i])) != key[qsizetype(i)].unicode())
                return false;
        }
        return true;
    }

    // Indexes count entries; keyOf(i) is the key of entry i. Of a key given twice, the later
    // entry is found.
    template<typename KeyOf> void build(qsizetype count, KeyOf keyOf)
    {
        qsizetype tableSize = 128;
        while (tableSize < 2 * count)
            tableSize *= 2;
        _slots.resize(tableSize);
        std::fill(_slots.begin(), _slots.end(), quint32(0));
        const size_t mask = size_t(tableSize - 1);
        for (qsizetype i = 0; i < count; ++i) {
            const auto key = keyOf(i);
            size_t slot = hash(key) & mask;
            while (_slots[qsizetype(slot)] != 0 && keyOf(qsizetype(_slots[qsizetype(slot)] - 1)) != key)
                slot = (slot + 1) & mask;
            _slots[qsizetype(slot)] = quint32(i + 1);
        }
    }

    // The entry of key, or -1.
    template<typename KeyOf> qsizetype find(QStringView key, KeyOf keyOf) const
    {
        const size_t mask = size_t(_slots.size() - 1);
        for (size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
            const quint32 taken = _slots[qsizetype(slot)];
            if (taken == 0)
                return -1;
            if (same(keyOf(qsizetype(taken - 1)), key))
                return qsizetype(taken - 1);
        }
    }

private:
    QVarLengthArray<quint32, 128> _slots;
};

} // namespace kirt
