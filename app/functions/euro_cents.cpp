/*
 * Builds euro text from integer cents with integer arithmetic alone, so no amount is rounded;
 * sign, grouped euros and cents are made separately and joined in the order the language needs.
 */
#include "functions/euro_cents.h"

namespace kirt {

QString formatEuroCents(qint64 cents, bool german)
{
    const bool negative = cents < 0;
    // Unsigned so that the most negative amount has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    const QString euros = QString::number(magnitude / 100);
    const QString rest = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    const QChar group = german ? QLatin1Char('.') : QLatin1Char(',');
    QString grouped;
    for (qsizetype i = 0; i < euros.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: "1234567" gets one before
        // index 1 (six left) and one before index 4 (three left).
        if (i > 0 && (euros.size() - i) % 3 == 0)
            grouped.append(group);
        grouped.append(euros.at(i));
    }
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (german)
        return sign + grouped + QLatin1Char(',') + rest + QStringLiteral(" \u20AC");
    return sign + QStringLiteral("\u20AC") + grouped + QLatin1Char('.') + rest;
}

} // namespace kirt
