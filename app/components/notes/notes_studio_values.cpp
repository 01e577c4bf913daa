#include "notes_studio_values.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/inline_markdown.h"
#include "models/edge.h"

#include <algorithm>
#include <optional>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

const QString generalNotes = u"General Notes"_s;
const QString allFolders = u"all"_s;

constexpr double folderFloor = 180;
constexpr double folderCeiling = 800;
constexpr double listFloor = 260;
constexpr double listCeiling = 1200;
// The reading pane keeps at least this much of the row before the list grows.
constexpr double paneReserve = 420;

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether the lowered text holds the lowered ASCII search, without making the lowered copy. Only
// ASCII characters lower to ASCII, apart from the capital I with dot and the Kelvin sign; a text
// holding either takes the copy.
std::optional<bool> asciiTextHolds(const QString &text, const QString &lowerAsciiSearch)
{
    constexpr char16_t dottedCapitalI = 0x0130;
    constexpr char16_t kelvin = 0x212A;
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c == dottedCapitalI || c == kelvin; }))
        return std::nullopt;
    const auto lowered = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    };
    return std::search(text.cbegin(), text.cend(), lowerAsciiSearch.cbegin(), lowerAsciiSearch.cend(),
               [&](QChar a, QChar b) { return lowered(a) == b.unicode(); })
        != text.cend();
}

bool textHolds(const QString &text, const QString &lowerSearch, bool asciiSearch)
{
    if (asciiSearch) {
        if (const std::optional<bool> held = asciiTextHolds(text, lowerSearch))
            return *held;
    }
    // Most texts hold no upper case at all; those are searched without a lowered copy.
    const bool lower = std::none_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.isUpper() || c.isTitleCase() || c.isSurrogate(); });
    return lower ? text.contains(lowerSearch) : text.toLower().contains(lowerSearch);
}

bool passesFolder(const Node &note, const QString &selectedFolder)
{
    if (selectedFolder == allFolders)
        return true;
    if (!note.area)
        return selectedFolder == generalNotes;
    return !note.area->isEmpty() && *note.area == selectedFolder;
}

bool passesSearch(const Node &note, const QString &lowerSearch)
{
    if (lowerSearch.isEmpty())
        return true;
    const bool ascii = isAscii(lowerSearch);
    return textHolds(note.title, lowerSearch, ascii) || (note.body && textHolds(*note.body, lowerSearch, ascii));
}

} // namespace

QString noteFolderOf(const Node &note)
{
    return note.area.value_or(generalNotes);
}

bool notePassesStudioFilter(const Node &note, const QString &selectedFolder, const QString &search)
{
    return passesFolder(note, selectedFolder) && passesSearch(note, search.toLower());
}

NotesStudioDerived deriveNotesStudio(const QList<Node> &notes, const QString &selectedFolder, const QString &search)
{
    NotesStudioDerived derived;
    derived.totalCount = int(notes.size());
    const QString lowerSearch = search.toLower();
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const Node &note = notes.at(i);
        const QString folder = noteFolderOf(note);
        if (!folder.isEmpty())
            ++derived.counts[folder];
        if (passesFolder(note, selectedFolder) && passesSearch(note, lowerSearch))
            derived.visible.append(i);
    }
    return derived;
}

NotesColumnWidths notesColumnWidths(double sectionWidth, double folderWidth, double listWidth, bool foldersShown)
{
    NotesColumnWidths widths;
    widths.folder = std::clamp(folderWidth, folderFloor, std::max(folderFloor, std::min(folderCeiling, sectionWidth / 3)));
    const double taken = foldersShown ? widths.folder : notesCollapsedStripWidth;
    widths.list = std::clamp(
        listWidth, listFloor, std::max(listFloor, std::min(listCeiling, sectionWidth - taken - paneReserve)));
    return widths;
}

std::optional<Node> noteLinkedTask(const Node &note, const std::function<const Node *(const QString &)> &findNode,
                                   const QList<Edge> &edges)
{
    if (note.parentId) {
        if (const Node *parent = findNode(*note.parentId))
            return *parent;
    }
    for (const Edge &edge : edges) {
        const QString &other = edge.fromNode == note.id ? edge.toNode : edge.fromNode;
        const Node *end = findNode(other);
        if (!end)
            continue;
        if (!end->isTaskOrGoal() && end->facets.contains(u"note"_s))
            continue;
        return *end;
    }
    return std::nullopt;
}

NoteCardTexts noteCardTexts(const Node &note, bool german)
{
    NoteCardTexts texts;
    texts.title = note.title;
    const QString body = note.body.value_or(QString());
    texts.preview = markdownToPlainText(body);
    if (texts.preview.isEmpty())
        texts.preview = AppTranslations::t(u"notes_studio_empty_note"_s, german);
    texts.meta = AppTranslations::t(u"notes_list_meta"_s, german,
        {{u"date"_s, formatDayMonthYear(note.updatedAt.toLocalTime())},
         {u"count"_s, QString::number(countMarkdownWords(body))}});
    return texts;
}

QString newFolderNameError(const QString &typed, const QStringList &folders)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return u"notes_studio_name_cannot_empty"_s;
    if (folders.contains(name))
        return u"notes_studio_folder_already_exists"_s;
    return {};
}

QString renamedFolderNameError(const QString &current, const QString &typed, const QStringList &folders)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return u"notes_studio_name_cannot_empty"_s;
    if (name != current && folders.contains(name))
        return u"notes_studio_folder_already_exists"_s;
    return {};
}

Node newStudioNote(const QDateTime &now, const QString &title, const QString &selectedFolder)
{
    Node note;
    note.id = u"note-"_s + QString::number(now.toMSecsSinceEpoch());
    note.title = title;
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    note.status = u"open"_s;
    note.area = selectedFolder == allFolders ? generalNotes : selectedFolder;
    note.recurrenceInterval = 1;
    note.recurrenceAnchor = u"due_date"_s;
    note.createdAt = now;
    note.updatedAt = now;
    note.touchedAt = now;
    return note;
}

} // namespace kirt
