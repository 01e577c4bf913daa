#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QDateTime;

namespace kirt {

struct EmailAttachment;

// The inbox window's size for the app window it sits in, and which of its two layouts shows.
struct InboxGeometry {
    double width = 0;
    double height = 0;
    bool narrow = false;
};
InboxGeometry inboxGeometry(double windowWidth, double windowHeight);

// The letter on a sender's avatar: the name's first letter in upper case, "?" without a name.
QString senderAvatarLetter(const QString &senderName);

// What an attachment row says beside the file name: why it cannot be taken, else its size.
QString attachmentPickDetail(const EmailAttachment &attachment, bool isGerman);

// The accent of the mail screens: the primary colour, or a fixed ink in the grey preset.
QColor mailAccentColor(bool grayscale, bool dark, const QColor &primary);

// Whole minutes from start to end, cut rather than rounded.
qint64 wholeMinutesBetween(const QDateTime &start, const QDateTime &end);

} // namespace kirt
