#pragma once

#include <QString>

namespace kirt::testing {

// The piece repeated up to exactly the given length (the last copy cut short): inputs of any
// size made from one representative stretch, for benchmarks over growing sizes.
inline QString repeatedText(const QString &piece, qsizetype length)
{
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

} // namespace kirt::testing
