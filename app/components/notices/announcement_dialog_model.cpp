/*
 * Turns an announcement row into the texts, picture address and link that a dialog binds to, in
 * the UI language. The setter keeps the raw row for reading back next to a parsed copy that the
 * getters work from, and both are replaced before the one change signal. A language switch emits
 * the same signal, and the getters then choose the other language, since no finished text is
 * stored. The link opener is a free function that the update notice's download uses too.
 */
#include "announcement_dialog_model.h"

#include "app_translations.h"
#include "functions/inline_markdown.h"
#include "globals/text_lookup.h"
#include "integrations/file_dialogs.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace kirt {

bool openAnnouncementLink(const QString &text)
{
    const QString address = normalizeLinkUrl(text.trimmed());
    if (openWithDesktop(address))
        return true;
    qDebug().noquote() << u"AnnouncementDialog.openLink: could not open "_s + address;
    return false;
}

AnnouncementDialogModel::AnnouncementDialogModel(QObject *parent) : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &AnnouncementDialogModel::changed);
}

void AnnouncementDialogModel::setAnnouncement(const QJsonObject &row)
{
    // Setting an equal row again is silent, so nothing bound to the properties is evaluated anew.
    if (row == _row)
        return;
    _row = row;
    // Only the texts and addresses are read here; a row without "seen_count" is well formed.
    QJsonObject readable = row;
    readable.remove(u"seen_count"_s);
    _announcement = AppAnnouncement::fromJson(readable);
    emit changed();
}

bool AnnouncementDialogModel::german() const
{
    return TextLookup::instance()->isGerman();
}

QString AnnouncementDialogModel::title() const
{
    return _announcement.titleFor(german()).trimmed();
}

QString AnnouncementDialogModel::body() const
{
    return _announcement.bodyFor(german()).trimmed();
}

QString AnnouncementDialogModel::linkLabel() const
{
    const QString label = _announcement.linkLabelFor(german()).trimmed();
    // The label was trimmed first, so " " counts as none and gives the app's own text.
    return label.isEmpty() ? AppTranslations::t(u"announcement_learn_more"_s, german()) : label;
}

bool AnnouncementDialogModel::openLink() const
{
    // A blank address answers false here without reaching the opener or its log line.
    return hasLink() && openAnnouncementLink(_announcement.linkUrl);
}

QJsonObject AnnouncementDialogModel::rowOf(const AppAnnouncement &announcement)
{
    return {{u"id"_s, announcement.id}, {u"title"_s, announcement.title}, {u"body"_s, announcement.body},
        {u"title_en"_s, announcement.titleEn}, {u"body_en"_s, announcement.bodyEn},
        {u"image_url"_s, announcement.imageUrl}, {u"link_url"_s, announcement.linkUrl},
        {u"link_label"_s, announcement.linkLabel}, {u"link_label_en"_s, announcement.linkLabelEn}};
}

} // namespace kirt
