#pragma once

#include "models/workspace.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

// --- The workspace switcher

struct WorkspaceMenuEntry {
    QString id;
    QString name;
    QColor color;
    bool personal = false;
    bool current = false;

    friend bool operator==(const WorkspaceMenuEntry &, const WorkspaceMenuEntry &) = default;
};

// A workspace's colour, or the fallback when its text is no colour.
QColor workspaceColorOr(const QString &hex, const QColor &fallback);

// The entries of the switcher's menu, in list order. The current id is the active id, else
// the id of the active workspace; the personal one is the personal id, else the first.
QList<WorkspaceMenuEntry> workspaceMenuEntries(const QList<Workspace> &workspaces, const QString &currentId,
                                               const std::optional<QString> &personalId, const QColor &fallback);

// What choosing a value of the switcher's menu does.
enum class WorkspaceChoice { OpenSettings, Switch, Nothing };
WorkspaceChoice workspaceChoiceOf(const QString &value, const QString &currentId, bool switching);

// --- The user menu

struct UserMenuTexts {
    QString displayName;
    QString secondLine;
    // The header shows the second line only when it differs from the name.
    bool showSecondLine = false;
    QString initial;

    friend bool operator==(const UserMenuTexts &, const UserMenuTexts &) = default;
};

// guestName and guestHint are the translated guest texts, userWord the word for a user
// without name or address.
UserMenuTexts userMenuTexts(bool guest, const QString &userName, const QString &userEmail,
                            const QString &placeholderEmail, const QString &guestName, const QString &guestHint,
                            const QString &userWord);

struct UserMenuEntry {
    // "header", "divider", "create_account", "account", "logout", "version".
    QString type;

    friend bool operator==(const UserMenuEntry &, const UserMenuEntry &) = default;
};

QList<UserMenuEntry> userMenuEntries(bool guest, const QString &version);

} // namespace kirt
