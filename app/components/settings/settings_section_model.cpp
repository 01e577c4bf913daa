#include "settings_section_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/dialog_layout.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "integrations/supabase_service.h"
#include "models/inbound_phone_link.h"
#include "models/oauth_connection.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

bool german() { return TextLookup::instance()->isGerman(); }

QString labelOf(const SettingsNavRow &row)
{
    if (!row.labelKey.isEmpty())
        return AppTranslations::t(row.labelKey, german());
    return german() ? row.labelDe : row.labelEn;
}

QVariantList toList(const QList<SettingsNavRow> &rows)
{
    // A heading after other lines keeps some distance from them.
    constexpr int spaceAboveLaterHeading = 12;
    QVariantList list;
    for (const SettingsNavRow &row : rows)
        list << QVariantMap {{u"heading"_s, row.heading},
                             {u"spaceAbove"_s, row.heading && !list.isEmpty() ? spaceAboveLaterHeading : 0},
                             {u"key"_s, row.key},
                             {u"label"_s, labelOf(row)},
                             {u"icon"_s, row.icon},
                             {u"selected"_s, row.selected},
                             {u"hasBadge"_s, row.badge.has_value()},
                             {u"badge"_s, row.badge.value_or(0)}};
    return list;
}

} // namespace

SettingsSectionModel::SettingsSectionModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    connect(_state, &AppState::changed, this, &SettingsSectionModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsSectionModel::refresh);
    // Every font family is not loaded here in advance: registering them all while text is laid
    // out crashed the font engine in a later layout. The font choices load their own families.
    refresh();
}

SettingsNavInputs SettingsSectionModel::inputsOf(AppState &state)
{
    SettingsNavInputs inputs;
    inputs.guest = SupabaseService::isGuestSession();
    inputs.enableEmail = state.enableEmail();
    inputs.enableCalendar = state.enableCalendar();
    inputs.enableInboundSms = state.enableInboundSms();
    inputs.enableInboundShortcut = state.enableInboundShortcut();
    inputs.projectCount = int(state.projects().size());
    inputs.tagCount = int(state.tags().size());
    inputs.mailAccountCount = int(state.mailState().accounts.size());
    inputs.hasM365Connection = state.calendarState().m365Connection.has_value();
    inputs.connectedCalendarCount = state.connectedCalendarCount();
    const std::optional<InboundPhoneLink> link = state.inboundPhoneLink();
    inputs.phoneLinkVerified = link && link->verifiedAt;
    inputs.assistantCount = int(state.oauthConnections().size());
    return inputs;
}

void SettingsSectionModel::refresh()
{
    if (!_state)
        return;
    const QVariantList rows = toList(settingsNavRows(inputsOf(*_state), effectiveKey()));
    if (rows != _rows) {
        _rows = rows;
        emit rowsChanged();
    }
    emit changed();
}

void SettingsSectionModel::setSection(const QString &section)
{
    if (section == _section)
        return;
    _section = section;
    refresh();
}

void SettingsSectionModel::setWindowWidth(double width)
{
    if (width == _windowWidth)
        return;
    _windowWidth = width;
    emit changed();
}

QString SettingsSectionModel::effectiveKey() const
{
    return _state ? settingsEffectiveKey(_section, inputsOf(*_state)) : _section;
}

bool SettingsSectionModel::compact() const
{
    return isCompactLayout(_windowWidth);
}

QColor SettingsSectionModel::frameColor() const
{
    return _state ? _state->frameBgColor() : QColor();
}

QString SettingsSectionModel::backLabel() const
{
    return AppTranslations::t(u"help_docs_back"_s, german());
}

void SettingsSectionModel::pick(const QString &key)
{
    _showNav = false;
    emit changed();
    emit sectionPicked(key);
}

void SettingsSectionModel::back()
{
    _showNav = true;
    emit changed();
}

void SettingsSectionModel::viewShown(QQuickItem *view)
{
    if (_shown)
        return;
    _shown = true;
    if (!view) {
        QTimer::singleShot(0, this, &SettingsSectionModel::loadChannelsIfMissing);
        return;
    }
    // A view made by a loader may get its window only after it is complete.
    if (view->window())
        watchFirstFrame(view->window());
    else
        connect(view, &QQuickItem::windowChanged, this, &SettingsSectionModel::watchFirstFrame);
}

void SettingsSectionModel::watchFirstFrame(QQuickWindow *window)
{
    if (!window || _frameWatched)
        return;
    _frameWatched = true;
    // The layout follows the window's width, not the frame's: beside the section rail the
    // frame is narrower than the window it decides for.
    setWindowWidth(window->width());
    connect(window, &QWindow::widthChanged, this, [this](int width) { setWindowWidth(width); });
    // Swapped frames are reported from the render thread; the load runs on this one.
    connect(window, &QQuickWindow::frameSwapped, this, &SettingsSectionModel::loadChannelsIfMissing,
        Qt::SingleShotConnection);
}

void SettingsSectionModel::loadChannelsIfMissing()
{
    if (!_state || SupabaseService::isGuestSession() || _state->inboundLoaded())
        return;
    // Not awaited: the cards that show the channels rebuild when the state reports them.
    QCoro::connect(_state->loadInboundChannels(), this, [] {});
}

} // namespace kirt
