/*
 * Turns notes and stored settings into the plain values the notes studio shows. A search is
 * lowered once into a StudioSearch and tried on title and body, by a direct scan when it is ASCII
 * and otherwise, or when the scan cannot decide, by a lowered comparison. The overloads for node
 * values and node pointers run the same templates through noteAt. No state is kept between calls;
 * card texts also depend on the translations and the local time zone.
 */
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

char16_t lowerAscii(char16_t u)
{
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

// The search text as every note is searched for it: lowered once, and for a plain-letter search
// its first character in both cases, so that the text is scanned for that character alone.
struct StudioSearch {
    explicit StudioSearch(const QString &search)
        : lower(search.toLower())
        , ascii(isAscii(lower))
    {
        if (!lower.isEmpty()) {
            first = lower.front().unicode();
            // For a search starting with 'p' this is 'P'. For one starting with a digit or a space
            // both stay equal, which tells asciiTextHolds to run one scan instead of two.
            upperFirst = first >= u'a' && first <= u'z' ? char16_t(first - 32) : first;
        }
    }

    // Must stay declared before `ascii`: members are initialised in declaration order, and `ascii`
    // is computed from the lowered text.
    QString lower;
    bool ascii = false;
    char16_t first = 0;
    char16_t upperFirst = 0;
};

// Whether the lowered text holds the lowered ASCII search, without making the lowered copy. Only
// ASCII characters lower to ASCII, apart from the capital I with dot and the Kelvin sign: a match
// found among the text's own characters is one in the lowered text too, and when none is found,
// a text holding either of those two is answered by lowering it (nullopt).
std::optional<bool> asciiTextHolds(QStringView text, const StudioSearch &search)
{
    const qsizetype length = search.lower.size();
    // The last position where a match still fits. It is negative when the text is shorter than the
    // search, so the loop below stops at its first candidate.
    const qsizetype last = text.size() - length;
    const QChar *chars = text.data();
    const char16_t *wanted = reinterpret_cast<const char16_t *>(search.lower.constData());
    const auto matchesAt = [&](qsizetype at) {
        for (qsizetype i = 1; i < length; ++i) {
            if (lowerAscii(chars[at + i].unicode()) != wanted[i])
                return false;
        }
        return true;
    };
    // The next place of the first character in lower and in upper case; each is looked for
    // again only once the scan has passed it.
    const bool twoCases = search.upperFirst != search.first;
    qsizetype lowerAt = text.indexOf(QChar(search.first));
    qsizetype upperAt = twoCases ? text.indexOf(QChar(search.upperFirst)) : -1;
    while (lowerAt >= 0 || upperAt >= 0) {
        // Takes the nearer of the two places, where -1 means none is left. Searching "AaAaB" for
        // "aab" tries 0 (upper), 1 (lower) and 2 (upper), where "AaB" matches.
        const qsizetype at = upperAt < 0 || (lowerAt >= 0 && lowerAt < upperAt) ? lowerAt : upperAt;
        if (at > last)
            break;
        if (matchesAt(at))
            return true;
        if (at == lowerAt)
            lowerAt = text.indexOf(QChar(search.first), at + 1);
        else
            upperAt = text.indexOf(QChar(search.upperFirst), at + 1);
    }
    constexpr char16_t dottedCapitalI = 0x0130;
    constexpr char16_t kelvin = 0x212A;
    // Asked only after the scan has failed, as a hit needs no such test. "Kelvin" spelled with the
    // Kelvin sign holds neither k nor K, yet its lowered form contains "kelvin".
    if (text.contains(QChar(dottedCapitalI)) || text.contains(QChar(kelvin)))
        return std::nullopt;
    return false;
}

bool textHolds(const QString &text, const StudioSearch &search)
{
    if (search.ascii) {
        if (const std::optional<bool> held = asciiTextHolds(text, search))
            return *held;
    }
    // Most texts hold no upper case at all; those are searched without a lowered copy.
    const bool lower = std::none_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.isUpper() || c.isTitleCase() || c.isSurrogate(); });
    return lower ? text.contains(search.lower) : text.toLower().contains(search.lower);
}

bool passesFolder(const Node &note, const QString &selectedFolder)
{
    if (selectedFolder == allFolders)
        return true;
    if (!note.area)
        return selectedFolder == generalNotes;
    return !note.area->isEmpty() && *note.area == selectedFolder;
}

bool passesSearch(const Node &note, const StudioSearch &search)
{
    // Needed ahead of the scan: an empty search leaves `first` at 0, and looking for that
    // character would turn ordinary texts away instead of accepting them.
    if (search.lower.isEmpty())
        return true;
    return textHolds(note.title, search) || (note.body && textHolds(*note.body, search));
}

} // namespace

QString noteFolderOf(const Node &note)
{
    return note.area.value_or(generalNotes);
}

bool notePassesStudioFilter(const Node &note, const QString &selectedFolder, const QString &search)
{
    return passesFolder(note, selectedFolder) && passesSearch(note, StudioSearch(search));
}

namespace {

const Node &noteAt(const QList<Node> &notes, qsizetype at)
{
    return notes.at(at);
}

// The pointers are followed without a check, so the list must hold no null.
const Node &noteAt(const QList<const Node *> &notes, qsizetype at)
{
    return *notes.at(at);
}

template<typename Notes>
QHash<QString, int> countByFolder(const Notes &notes)
{
    QHash<QString, int> counts;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const QString folder = noteFolderOf(noteAt(notes, i));
        if (!folder.isEmpty())
            ++counts[folder];
    }
    return counts;
}

template<typename Notes>
QList<qsizetype> visibleIndexes(const Notes &notes, const QString &selectedFolder, const QString &search)
{
    const StudioSearch studioSearch(search);
    QList<qsizetype> visible;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const Node &note = noteAt(notes, i);
        if (passesFolder(note, selectedFolder) && passesSearch(note, studioSearch))
            visible.append(i);
    }
    return visible;
}

} // namespace

QHash<QString, int> noteFolderCounts(const QList<Node> &notes)
{
    return countByFolder(notes);
}

QHash<QString, int> noteFolderCounts(const QList<const Node *> &notes)
{
    return countByFolder(notes);
}

QList<qsizetype> visibleStudioNotes(const QList<Node> &notes, const QString &selectedFolder, const QString &search)
{
    return visibleIndexes(notes, selectedFolder, search);
}

QList<qsizetype> visibleStudioNotes(const QList<const Node *> &notes, const QString &selectedFolder, const QString &search)
{
    return visibleIndexes(notes, selectedFolder, search);
}

NotesStudioDerived deriveNotesStudio(const QList<Node> &notes, const QString &selectedFolder, const QString &search)
{
    NotesStudioDerived derived;
    // Includes the notes with an empty area, so it can be larger than the sum of `counts`.
    derived.totalCount = int(notes.size());
    derived.counts = noteFolderCounts(notes);
    derived.visible = visibleStudioNotes(notes, selectedFolder, search);
    return derived;
}

NotesColumnWidths notesColumnWidths(double sectionWidth, double folderWidth, double listWidth, bool foldersShown)
{
    NotesColumnWidths widths;
    // The floor wins over the ceiling, because std::clamp requires a lower bound no greater than
    // the upper one. A section of 600 caps the folder at 200; one of 300 would give 100, which max
    // lifts to 180.
    widths.folder = std::clamp(folderWidth, folderFloor, std::max(folderFloor, std::min(folderCeiling, sectionWidth / 3)));
    const double taken = foldersShown ? widths.folder : notesCollapsedStripWidth;
    // Reads the clamped folder width, so the folder has to be settled first. With a section of 600
    // and a folder of 200 the room is 600 - 200 - 420 = -20, and the upper bound is lifted to 260.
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
        // Expects edges that touch this note: with the note at neither end, this takes the edge's
        // `fromNode`.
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
    // Reached by a body whose markup leaves no text as well as by a missing one. The words below
    // are counted in the body, so the placeholder adds none.
    if (texts.preview.isEmpty())
        texts.preview = AppTranslations::t(u"notes_studio_empty_note"_s, german);
    const qsizetype words = countMarkdownWords(body);
    // Exactly 1 takes the singular key, and 0 reads as a plural. The date is the local day, so it
    // can differ between time zones.
    texts.meta = AppTranslations::t(words == 1 ? u"notes_list_meta_one"_s : u"notes_list_meta"_s, german,
        {{u"date"_s, formatDayMonthYear(note.updatedAt.toLocalTime())}, {u"count"_s, QString::number(words)}});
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
    // `folders` may hold `current` itself, hence the comparison with it before the lookup.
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
    // "all" is a selection and no folder: stored as an area, it would be counted as a folder of
    // that name.
    note.area = selectedFolder == allFolders ? generalNotes : selectedFolder;
    note.recurrenceInterval = 1;
    note.recurrenceAnchor = u"due_date"_s;
    note.createdAt = now;
    note.updatedAt = now;
    note.touchedAt = now;
    return note;
}

} // namespace kirt
