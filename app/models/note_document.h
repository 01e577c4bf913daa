#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kirt {

// The list kinds a line of a note can have; the two checklist kinds carry the checked mark.
enum class NoteList { None, Bullet, Ordered, Checked, Unchecked };

// The formats of a note document in one set, as its change list carries them: the inline
// fields apply to text, the line fields to the line break that ends a line.
struct NoteAttributes {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool code = false;
    // The address of a link; empty when the text is no link.
    QString link;

    // 1 to 6 for a heading, 0 otherwise.
    int heading = 0;
    NoteList list = NoteList::None;
    // Nesting level of a list line, from 0.
    int indent = 0;
    bool quote = false;
    bool codeBlock = false;

    bool hasInline() const;
    bool hasLine() const;
    NoteAttributes inlineOnly() const;
    NoteAttributes lineOnly() const;

    friend bool operator==(const NoteAttributes &, const NoteAttributes &) = default;
};

// A block embed: it fills a line of its own. Images carry their alternative text and their
// source ("kirt-file://" and a storage path, or a web address); a divider carries nothing.
struct NoteEmbed {
    QString type;
    QString alt;
    QString source;

    static NoteEmbed image(const QString &alt, const QString &source);
    static NoteEmbed divider();
    bool isImage() const { return type == u"image"; }
    bool isDivider() const { return type == u"divider"; }

    friend bool operator==(const NoteEmbed &, const NoteEmbed &) = default;
};

// One insert of the change list: text with attributes, or one embed.
struct NoteOp {
    QString text;
    std::optional<NoteEmbed> embed;
    NoteAttributes attributes;

    static NoteOp insert(const QString &text, const NoteAttributes &attributes = {});
    static NoteOp insertEmbed(const NoteEmbed &embed);
    // An embed counts as one character, as in the document's plain text.
    qsizetype length() const { return embed ? 1 : text.size(); }

    friend bool operator==(const NoteOp &, const NoteOp &) = default;
};

// A stretch of a line's text with one set of inline formats.
struct NoteRun {
    QString text;
    NoteAttributes attributes;

    friend bool operator==(const NoteRun &, const NoteRun &) = default;
};

// One line of a document: its runs and its line format, or a single block embed.
struct NoteLine {
    QList<NoteRun> runs;
    NoteAttributes format;
    std::optional<NoteEmbed> embed;

    QString text() const;

    friend bool operator==(const NoteLine &, const NoteLine &) = default;
};

// The document of the note editor: a change list of inserts that always ends with a line break.
// It is kept in one canonical form, so that two documents with the same content compare equal:
// every line break is an insert of its own unless it and its neighbours carry no formats,
// neighbouring inserts with the same attributes are merged, inline formats never sit on line
// breaks and line formats only on them, and every block embed stands alone on its line.
class NoteDocument {
public:
    // One empty line.
    NoteDocument();

    static NoteDocument fromOps(const QList<NoteOp> &ops);
    static NoteDocument fromLines(const QList<NoteLine> &lines);
    // Every line of the text as an unformatted line.
    static NoteDocument fromPlainText(const QString &text);

    const QList<NoteOp> &ops() const { return _ops; }
    QList<NoteLine> lines() const;
    // The text with each embed as U+FFFC and a line break after every line.
    QString plainText() const;
    qsizetype length() const;
    // True when the plain text is only white space (embeds count as content).
    bool isBlank() const;

    friend bool operator==(const NoteDocument &, const NoteDocument &) = default;

private:
    QList<NoteOp> _ops;
};

} // namespace kirt
