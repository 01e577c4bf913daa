/*
 * Applies the fixed sizes, colours and limits of the mail screens. Each function gets its result
 * from its arguments and the constants above it and keeps nothing between calls, so models can
 * call them on every read and tests can check them with plain values.
 */
#include "mail_window_rules.h"

#include "app_translations.h"
#include "functions/file_types.h"
#include "functions/layout_utils.h"
#include "models/email_attachment.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr double wantedInboxWidth = 980;
constexpr double maxInboxHeight = 720;
constexpr double windowMargin = 32;
constexpr double narrowBelow = 640;
constexpr qint64 attachmentLimitBytes = 10485760;

const QColor grayscaleDarkAccent(0xE4, 0xE6, 0xE3);
const QColor grayscaleLightAccent(0x1B, 0x23, 0x25);

} // namespace

InboxGeometry inboxGeometry(double windowWidth, double windowHeight)
{
    InboxGeometry geometry;
    // A window height of 400 gives 368 and 1200 stops at 720; 20 gives 0 instead of -12.
    geometry.height = std::clamp(windowHeight - windowMargin, 0.0, maxInboxHeight);
    geometry.width = fitDialogWidth(windowWidth, wantedInboxWidth);
    // Tests the fitted width, not the window's: a fitted 640 is still wide, 639 is narrow.
    geometry.narrow = geometry.width < narrowBelow;
    return geometry;
}

QString senderAvatarLetter(const QString &senderName)
{
    if (senderName.isEmpty())
        return u"?"_s;
    // A letter outside the basic plane is two code units; it stays whole.
    const qsizetype length = senderName.at(0).isHighSurrogate() && senderName.size() > 1 ? 2 : 1;
    return senderName.left(length).toUpper();
}

QString attachmentPickDetail(const EmailAttachment &attachment, bool isGerman)
{
    // The type is tested first, so a blocked file names its type as the reason whatever its size.
    if (!isAllowedAttachment(attachment.name))
        return AppTranslations::t(u"email_convert_attachment_type_blocked"_s, isGerman);
    if (attachment.size > attachmentLimitBytes)
        return AppTranslations::t(
            u"email_convert_attachment_too_large"_s, isGerman, {{u"limit"_s, formatFileSize(attachmentLimitBytes)}});
    return formatFileSize(attachment.size);
}

QColor mailAccentColor(bool grayscale, bool dark, const QColor &primary)
{
    if (grayscale)
        return dark ? grayscaleDarkAccent : grayscaleLightAccent;
    return primary;
}

qint64 wholeMinutesBetween(const QDateTime &start, const QDateTime &end)
{
    // Integer division drops the rest: 2759 seconds give 45. An end before the start gives a
    // negative count, cut towards zero.
    return start.secsTo(end) / 60;
}

} // namespace kirt
