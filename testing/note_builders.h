/*
 * Assembles note documents from nested calls: letters become inline attributes, attributes and
 * text become runs, and runs become lines that carry either a line format or an embed. The
 * finished lines go through NoteDocument's own factory. The builders share no state and do no
 * range checks, so a heading level or an indent is passed on exactly as given. When an assertion
 * fails, the printer at the end walks the same structure back into text.
 */
#pragma once

#include "models/note_document.h"

#include <QList>
#include <QString>

#include <ostream>
#include <string_view>

// Short builders for note documents in tests: runs take their inline formats as letters
// ("b" bold, "i" italic, "u" underline, "s" strike, "c" code) and an optional link.
namespace kirt::testing {

// The letters may come in any order or repeat, and other characters are ignored: "bi" and "ib"
// both give bold and italic.
inline NoteAttributes inlineFormat(std::string_view flags, const QString &link = {})
{
    NoteAttributes a;
    for (const char f : flags) {
        // Each flag keeps its earlier value; with a plain assignment the "i" in "bi" would clear
        // bold again.
        a.bold = a.bold || f == 'b';
        a.italic = a.italic || f == 'i';
        a.underline = a.underline || f == 'u';
        a.strike = a.strike || f == 's';
        a.code = a.code || f == 'c';
    }
    a.link = link;
    return a;
}

inline NoteRun run(const QString &text, std::string_view flags = {}, const QString &link = {})
{
    return {text, inlineFormat(flags, link)};
}

inline NoteLine paragraph(const QList<NoteRun> &runs)
{
    return {runs, {}, std::nullopt};
}

inline NoteLine heading(int level, const QList<NoteRun> &runs)
{
    NoteAttributes format;
    format.heading = level;
    return {runs, format, std::nullopt};
}

inline NoteLine listItem(NoteList kind, int indent, const QList<NoteRun> &runs)
{
    NoteAttributes format;
    format.list = kind;
    format.indent = indent;
    return {runs, format, std::nullopt};
}

inline NoteLine quoteLine(const QList<NoteRun> &runs)
{
    NoteAttributes format;
    format.quote = true;
    return {runs, format, std::nullopt};
}

inline NoteLine codeLine(const QString &text)
{
    NoteAttributes format;
    format.codeBlock = true;
    // An empty text gives a line with no runs, not a line holding one empty run.
    return {text.isEmpty() ? QList<NoteRun> {} : QList<NoteRun> {{text, {}}}, format, std::nullopt};
}

inline NoteLine imageLine(const QString &alt, const QString &source)
{
    return {{}, {}, NoteEmbed::image(alt, source)};
}

inline NoteLine dividerLine()
{
    return {{}, {}, NoteEmbed::divider()};
}

inline NoteLine emptyLine()
{
    return {};
}

inline NoteDocument noteDoc(const QList<NoteLine> &lines)
{
    return NoteDocument::fromLines(lines);
}

} // namespace kirt::testing

namespace kirt {

// Readable failure messages: one line per document line, with its formats.
inline void PrintTo(const NoteDocument &document, std::ostream *out)
{
    for (const NoteLine &line : document.lines()) {
        const NoteAttributes &f = line.format;
        *out << "\n  [h" << f.heading << " list" << int(f.list) << " in" << f.indent << (f.quote ? " quote" : "")
             << (f.codeBlock ? " code" : "") << "]";
        if (line.embed)
            *out << " embed " << line.embed->type.toStdString() << " '" << line.embed->alt.toStdString() << "' "
                 << line.embed->source.toStdString();
        // The letters are those inlineFormat takes, so a bold italic run x linked to y prints as
        // 'x'bi->y.
        for (const NoteRun &r : line.runs) {
            const NoteAttributes &a = r.attributes;
            *out << " '" << r.text.toStdString() << "'" << (a.bold ? "b" : "") << (a.italic ? "i" : "")
                 << (a.underline ? "u" : "") << (a.strike ? "s" : "") << (a.code ? "c" : "")
                 << (a.link.isEmpty() ? "" : "->" + a.link.toStdString());
        }
    }
}

} // namespace kirt
