/*
 * Decides what the workspace menu and the user menu show and what a chosen workspace entry leads
 * to. The functions keep no state and work only on their arguments, so the caller supplies the
 * texts, the current workspace and the switching flag, and carries out the choice itself.
 */
#include "account_menu_rules.h"

#include "functions/color_utils.h"

namespace kirt {

QColor workspaceColorOr(const QString &hex, const QColor &fallback)
{
    return hexToColor(hex, fallback);
}

QList<WorkspaceMenuEntry> workspaceMenuEntries(const QList<Workspace> &workspaces, const QString &currentId,
                                               const std::optional<QString> &personalId, const QColor &fallback)
{
    // Without a personal id the first workspace of the list is marked as personal. An id that is
    // given but matches no workspace marks none.
    QString personal = personalId.value_or(QString());
    if (personal.isEmpty() && !workspaces.isEmpty())
        personal = workspaces.first().id;
    QList<WorkspaceMenuEntry> entries;
    for (const Workspace &workspace : workspaces)
        entries.append({workspace.id, workspace.name, workspaceColorOr(workspace.color, fallback),
                        workspace.id == personal, workspace.id == currentId});
    return entries;
}

WorkspaceChoice workspaceChoiceOf(const QString &value, const QString &currentId, bool switching)
{
    // Checked before the switching flag, so the settings can be opened even while a switch is
    // running.
    if (value == u"__manage__")
        return WorkspaceChoice::OpenSettings;
    // A switch that runs already finishes first; the current workspace needs no reload.
    if (switching || value.isEmpty() || value == currentId)
        return WorkspaceChoice::Nothing;
    return WorkspaceChoice::Switch;
}

UserMenuTexts userMenuTexts(bool guest, const QString &userName, const QString &userEmail,
                            const QString &placeholderEmail, const QString &guestName, const QString &guestHint,
                            const QString &userWord)
{
    UserMenuTexts texts;
    if (guest) {
        texts.displayName = guestName;
        texts.secondLine = guestHint;
    } else {
        texts.displayName = !userName.isEmpty() ? userName : !userEmail.isEmpty() ? userEmail : userWord;
        texts.secondLine = !userEmail.isEmpty() ? userEmail : placeholderEmail;
    }
    // A user without a name is shown by email, which would then stand on both lines, so the second
    // one is hidden when it equals the first.
    texts.showSecondLine = !texts.secondLine.isEmpty() && texts.secondLine != texts.displayName;
    texts.initial = texts.displayName.isEmpty() ? QStringLiteral("U") : texts.displayName.left(1).toUpper();
    return texts;
}

// Gives four entries, or six with a version. The id "divider" can then occur twice, so ids do not
// identify a row. A version of only spaces counts as none.
QList<UserMenuEntry> userMenuEntries(bool guest, const QString &version)
{
    QList<UserMenuEntry> entries {{QStringLiteral("header")}, {QStringLiteral("divider")},
                                  {guest ? QStringLiteral("create_account") : QStringLiteral("account")},
                                  {QStringLiteral("logout")}};
    if (!version.trimmed().isEmpty())
        entries << UserMenuEntry {QStringLiteral("divider")} << UserMenuEntry {QStringLiteral("version")};
    return entries;
}

} // namespace kirt
