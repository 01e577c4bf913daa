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

} // namespace

void AppState::_loadCustomFolders()
{
    DeviceStore *store = _prefsOrNull();
    if (!store)
        return;
    _deviceListsUserId = _currentUserIdOrEmpty();
    const QString key = _deviceListKey(u"note_folders"_s, storedWorkspaceId(*store));
    const QString bareKey = _deviceListKey(u"note_folders"_s, std::nullopt);
    const std::optional<QStringList> folders = store->containsKey(key) ? store->getStringList(key) : store->getStringList(bareKey);
    if (store->containsKey(key) && !folders)
        _reportError(u"loading custom folders"_s, u"the stored folders are not a list of texts"_s);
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
    const QString key = _deviceListKey(u"user_projects"_s, storedWorkspaceId(*store));
    const QString bareKey = _deviceListKey(u"user_projects"_s, std::nullopt);
    const std::optional<QStringList> entries = store->containsKey(key) ? store->getStringList(key) : store->getStringList(bareKey);
    if (store->containsKey(key) && !entries)
        _reportError(u"loading projects from prefs"_s, u"the stored projects are not a list of texts"_s);
    if (!entries || entries->isEmpty())
        return;
    QList<Project> loaded;
    for (const QString &entry : *entries) {
        try {
            loaded.append(Project::fromJson(entryObject(entry)));
        } catch (...) {
            _reportError(u"_loadProjects"_s, std::current_exception());
        }
    }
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
    const QString key = _deviceListKey(u"user_tags"_s, workspaceId);
    const std::optional<QStringList> entries = store->getStringList(key);
    if (store->containsKey(key) && !entries)
        _reportError(u"loading tags from prefs"_s, u"the stored tags are not a list of texts"_s);
    if (!entries || entries->isEmpty())
        return;
    QList<Tag> loaded;
    for (const QString &entry : *entries) {
        try {
            loaded.append(Tag::fromJson(entryObject(entry)));
        } catch (...) {
            _reportError(u"_loadTagsFromPrefs"_s, std::current_exception());
        }
    }
    std::stable_sort(loaded.begin(), loaded.end(),
        [](const Tag &a, const Tag &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    _tags = loaded;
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
