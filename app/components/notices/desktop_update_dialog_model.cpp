/*
 * Holds the versions, the download address and the required flag of an update notice, and builds
 * title and body from them on each read. The setters and a language switch all end in one shared
 * change signal, so the texts follow whichever input moved.
 */
#include "desktop_update_dialog_model.h"

#include "announcement_dialog_model.h"
#include "app_translations.h"
#include "globals/text_lookup.h"

using namespace Qt::StringLiterals;

namespace kirt {

DesktopUpdateDialogModel::DesktopUpdateDialogModel(QObject *parent) : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &DesktopUpdateDialogModel::changed);
}

// Writes into the member that the caller passes by reference; an equal value emits nothing.
// Setting three new versions in a row emits three times, and body() mixes old and new values until
// the last one is in.
void DesktopUpdateDialogModel::set(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void DesktopUpdateDialogModel::setRequired(bool required)
{
    if (_required == required)
        return;
    _required = required;
    emit changed();
}

void DesktopUpdateDialogModel::setCurrent(const QString &version) { set(_current, version); }
void DesktopUpdateDialogModel::setLatest(const QString &version) { set(_latest, version); }
void DesktopUpdateDialogModel::setMinimum(const QString &version) { set(_minimum, version); }
void DesktopUpdateDialogModel::setDownloadUrl(const QString &address) { set(_downloadUrl, address); }

QString DesktopUpdateDialogModel::title() const
{
    return AppTranslations::t(
        _required ? u"desktop_update_title_required"_s : u"desktop_update_title_available"_s,
        TextLookup::instance()->isGerman());
}

QString DesktopUpdateDialogModel::body() const
{
    return AppTranslations::t(_required ? u"desktop_update_body_required"_s : u"desktop_update_body_available"_s,
        TextLookup::instance()->isGerman(),
        {{u"current"_s, _current}, {u"latest"_s, _latest}, {u"minimum"_s, _minimum}});
}

bool DesktopUpdateDialogModel::download() const
{
    return openAnnouncementLink(_downloadUrl);
}

} // namespace kirt
