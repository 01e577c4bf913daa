#include "globals/app_state.h"

#include "functions/preferences_codec.h"
#include "support/device_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The organising lists are kept on the device under the user's prefix and then the
// workspace's, so one user's projects, tags and folders never reach another user's session
// on a shared device. Group titles and columns belong to the user's settings and carry the
// user's prefix only.

namespace kirt {

namespace {

const QString activeWorkspaceKey = u"active_workspace_id"_s;
const QString groupTitlePrefix = u"group_title_"_s;
const QString groupColumnsKey = u"group_columns"_s;

// One stored entry read as a JSON object; throws when it is not one.
QJsonObject entryObject(const QString &entry)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(entry.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the entry is not a JSON object");
    return document.object();
}

} // namespace

DeviceStore *AppState::_prefsOrNull()
{
    return hasSharedPrefs() ? &sharedPrefs() : nullptr;
}

QString AppState::_deviceListKey(const QString &base, const std::optional<QString> &workspaceId) const
{
    const QString workspacePart = workspaceId && !workspaceId->isEmpty() ? u"ws_"_s + *workspaceId + u'_' : QString();
    return _userPrefix() + workspacePart + base;
}

QString AppState::_listKey(const QString &base) const
{
    return _deviceListKey(base, _activeWorkspaceId);
}

namespace {

// The workspace last active on this device, read before any session has resolved one.
std::optional<QString> storedWorkspaceId(const DeviceStore &store)
{
    const std::optional<QString> id = store.getString(activeWorkspaceKey);
    return id && !id->isEmpty() ? id : std::nullopt;
}

// The list under key, or under fallbackKey when key is absent (not when it is empty). A value
// that is no list of texts is reported under where and reads as none.
std::optional<QStringList> readList(
    AppState &state, const DeviceStore &store, const QString &key, const std::optional<QString> &fallbackKey, const QString &where)
{
    const QString chosen = !store.containsKey(key) && fallbackKey ? *fallbackKey : key;
    const std::optional<QStringList> list = store.getStringList(chosen);
    if (store.containsKey(chosen) && !list)
        state._reportError(where, u"the stored value under "_s + chosen + u" is not a list of texts"_s);
    return list;
}

// Each entry decoded as a JSON object and read as a record; an entry that fails is reported
// under where and skipped.
template<typename Record> QList<Record> decodeEntries(AppState &state, const QStringList &entries, const QString &where)
{
    QList<Record> records;
    for (const QString &entry : entries) {
        try {
            records.append(Record::fromJson(entryObject(entry)));
        } catch (...) {
            state._reportError(where, std::current_exception());
        }
    }
    return records;
}

} // namespace

void AppState::_loadCustomFolders()
{
    DeviceStore *store = _prefsOrNull();
    if (!store)
        return;
    _deviceListsUserId = _currentUserIdOrEmpty();
    const std::optional<QStringList> folders = readList(*this, *store,
        _deviceListKey(u"note_folders"_s, storedWorkspaceId(*store)), _deviceListKey(u"note_folders"_s, std::nullopt),
        u"loading custom folders"_s);
    if (folders && !folders->isEmpty()) {
        _noteFolders = *folders;
        _notify();
    }
}

void AppState::_loadProjects()
{
    DeviceStore *store = _prefsOrNull();
    if (!store)
        return;
    const std::optional<QStringList> entries = readList(*this, *store,
        _deviceListKey(u"user_projects"_s, storedWorkspaceId(*store)), _deviceListKey(u"user_projects"_s, std::nullopt),
        u"loading projects from prefs"_s);
    if (!entries || entries->isEmpty())
        return;
    const QList<Project> loaded = decodeEntries<Project>(*this, *entries, u"_loadProjects"_s);
    if (loaded.isEmpty())
        return;
    _projects = loaded;
    _notify();
}

void AppState::_loadTagsFromPrefs()
{
    DeviceStore *store = _prefsOrNull();
    if (!store)
        return;
    // Tags have no copy outside a workspace: without a stored workspace nothing is read.
    const std::optional<QString> workspaceId = storedWorkspaceId(*store);
    if (!workspaceId)
        return;
    const std::optional<QStringList> entries = readList(
        *this, *store, _deviceListKey(u"user_tags"_s, workspaceId), std::nullopt, u"loading tags from prefs"_s);
    if (!entries || entries->isEmpty())
        return;
    _tags = _sortedTags(decodeEntries<Tag>(*this, *entries, u"_loadTagsFromPrefs"_s));
    _notify();
}

void AppState::_loadGroupTitles()
{
    DeviceStore *store = _prefsOrNull();
    if (!store)
        return;
    const QString prefix = _userPrefix() + groupTitlePrefix;
    for (const QString &key : store->keys()) {
        if (!key.startsWith(prefix))
            continue;
        if (store->typeOf(key) != DeviceStore::ValueType::Text) {
            _reportError(u"loading group titles"_s, u"the title under "_s + key + u" is not text"_s);
            break;
        }
        const QString title = store->getString(key).value_or(QString());
        if (!title.isEmpty())
            _groupTitles.insert(key.mid(prefix.size()), title);
    }
    _notify();
}

void AppState::_loadGroupColumns()
{
    DeviceStore *store = _prefsOrNull();
    if (!store)
        return;
    const QString text = store->getString(_userPrefix() + groupColumnsKey).value_or(QString());
    if (text.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        _reportError(u"loading group columns"_s, error.errorString());
        return;
    }
    if (document.isObject())
        _groupColumns.insert(PreferencesCodec::groupColumnsIn({{u"group_columns"_s, document.object()}}));
    _notify();
}

void AppState::_setGroupTitle(const QString &groupId, const QString &title)
{
    _groupTitles.insert(groupId, title);
    _saveGroupTitleToPrefs(groupId, title);
}

void AppState::_mergeGroupColumns(const QHash<QString, int> &columns)
{
    _groupColumns.insert(columns);
    _saveGroupColumnsToPrefs();
}

void AppState::_saveGroupTitleToPrefs(const QString &groupId, const QString &title)
{
    try {
        sharedPrefs().setString(_userPrefix() + groupTitlePrefix + groupId, title);
    } catch (...) {
        _reportError(u"saving group title to prefs"_s, std::current_exception());
    }
}

void AppState::_saveGroupColumnsToPrefs()
{
    QJsonObject columns;
    for (auto it = _groupColumns.constBegin(); it != _groupColumns.constEnd(); ++it)
        columns.insert(it.key(), it.value());
    try {
        sharedPrefs().setString(_userPrefix() + groupColumnsKey,
            QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact)));
    } catch (...) {
        _reportError(u"saving group columns to prefs"_s, std::current_exception());
    }
}

} // namespace kirt
