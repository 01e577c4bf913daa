#include "functions/note_markdown.h"

#include "functions/note_markdown_codec.h"
#include "models/note_document.h"
#include "support/ecma_regex.h"

#include <QRegularExpression>

#include <algorithm>

namespace kirt {

namespace {

// Images cannot pass through the Markdown codec as embeds of a line of text, so each one is
// swapped for a numbered token before the codec runs and swapped back afterwards. The tokens
// exist only during a conversion, and their prefix is one the note's own text does not hold:
// text that looked like a token would otherwise turn into an image or vanish.
const QString kTokenPrefix = QStringLiteral("DEZIRUVAVOZOR");
const QString kFileScheme = QStringLiteral("kirt-file://");

class ImageTokens {
public:
    // The prefix, lengthened by one "Q" more than the longest run of "Q" behind any copy of
    // it in the texts, so that no text holds it. One pass over the texts.
    explicit ImageTokens(const QStringList &texts)
    {
        qsizetype longestRun = -1;
        for (const QString &text : texts) {
            for (qsizetype at = text.indexOf(kTokenPrefix); at >= 0; at = text.indexOf(kTokenPrefix, at + 1)) {
                qsizetype run = 0;
                for (qsizetype i = at + kTokenPrefix.size(); i < text.size() && text[i] == u'Q'; ++i)
                    ++run;
                longestRun = std::max(longestRun, run);
            }
        }
        _prefix = kTokenPrefix + QString(longestRun + 1, u'Q');
        _pattern = QRegularExpression(QRegularExpression::escape(_prefix) + QStringLiteral("(\\d+)X"));
    }

    const QString &prefix() const { return _prefix; }
    const QRegularExpression &pattern() const { return _pattern; }
    QString token(qsizetype index) const { return _prefix + QString::number(index) + u'X'; }

private:
    QString _prefix;
    QRegularExpression _pattern;
};

// The image index a token names, or -1 when the number is no index of the list.
qsizetype tokenIndex(const QRegularExpressionMatch &match, qsizetype count)
{
    bool ok = false;
    const qsizetype index = match.capturedView(1).toLongLong(&ok);
    return ok && index >= 0 && index < count ? index : -1;
}

// A line that looks like an image without a source ("![x]()") is no image line: it reads as
// text, and the codec writes that text with its brackets escaped ("!\[x\]()"). Unescaped, the
// line reads as the same text again, so it stays as the user wrote it. Code blocks are left as
// they are: the codec opens them with a line of backquotes, which no written text starts with.
QString keepSourcelessImageLines(const QString &markdown)
{
    static const QRegularExpression escaped(QStringLiteral(R"(^([ \t]*)!\\\[((?:[^\\\]\n]|\\.)*)\\\]\(\)([ \t]*)$)"));
    if (!markdown.contains(QStringLiteral("\\]()")))
        return markdown;
    QStringList lines = markdown.split(u'\n');
    QString fence;
    for (QString &line : lines) {
        if (!fence.isEmpty()) {
            if (line == fence)
                fence.clear();
            continue;
        }
        if (line.startsWith(QStringLiteral("```"))) {
            fence = line;
            continue;
        }
        const QRegularExpressionMatch match = escaped.match(line);
        if (match.hasMatch())
            line = match.captured(1) + QStringLiteral("![") + match.captured(2) + QStringLiteral("]()") + match.captured(3);
    }
    return lines.join(u'\n');
}

} // namespace

QString noteMarkdownFromDocument(const NoteDocument &document)
{
    return noteMarkdownFromDocument(document, NoteMarkdownStyle());
}

QString noteMarkdownFromDocument(const NoteDocument &document, const NoteMarkdownStyle &style)
{
    if (document.isBlank())
        return {};
    // Every text the written Markdown can take from the document: texts and link addresses.
    QStringList texts;
    for (const NoteOp &op : document.ops()) {
        texts.append(op.text);
        texts.append(op.attributes.link);
    }
    const ImageTokens tokens(texts);
    QStringList images;
    QList<NoteOp> ops;
    ops.reserve(document.ops().size());
    for (const NoteOp &op : document.ops()) {
        if (op.embed && op.embed->isImage()) {
            ops.append(NoteOp::insert(tokens.token(images.size())));
            images.append(noteImageMarkdown(*op.embed));
        } else {
            ops.append(op);
        }
    }
    const QString markdown = keepSourcelessImageLines(writeNoteMarkdown(NoteDocument::fromOps(ops), style));
    if (images.isEmpty())
        return markdown;

    QString out;
    qsizetype last = 0;
    auto it = tokens.pattern().globalMatch(markdown);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(markdown).mid(last, match.capturedStart(0) - last);
        const qsizetype index = tokenIndex(match, images.size());
        if (index >= 0)
            out += images[index];
        last = match.capturedEnd(0);
    }
    out += QStringView(markdown).mid(last);
    return out;
}

NoteDocument noteDocumentFromMarkdown(const QString &body)
{
    return noteDocumentFromMarkdown(body, nullptr);
}

NoteDocument noteDocumentFromMarkdown(const QString &body, QList<NoteSourceLines> *sources)
{
    if (body.trimmed().isEmpty())
        return NoteDocument();
    const QString markdown = ecmaMatchable(body);

    struct Image {
        QString alt;
        QString source;
    };
    const ImageTokens tokens(QStringList {markdown});
    QList<Image> images;
    QString tokenized;
    qsizetype last = 0;
    auto lines = noteImageLinePattern().globalMatch(markdown);
    while (lines.hasNext()) {
        const QRegularExpressionMatch match = lines.next();
        tokenized += QStringView(markdown).mid(last, match.capturedStart(0) - last);
        tokenized += tokens.token(images.size());
        images.append({noteImageAlt(match), match.captured(2)});
        last = match.capturedEnd(0);
    }
    tokenized += QStringView(markdown).mid(last);

    const NoteDocument decoded = readNoteMarkdown(tokenized, sources);
    if (images.isEmpty())
        return decoded;

    QList<NoteOp> ops;
    ops.reserve(decoded.ops().size() + 2 * images.size());
    for (const NoteOp &op : decoded.ops()) {
        if (op.embed || !op.text.contains(tokens.prefix())) {
            ops.append(op);
            continue;
        }
        qsizetype from = 0;
        auto found = tokens.pattern().globalMatch(op.text);
        while (found.hasNext()) {
            const QRegularExpressionMatch match = found.next();
            if (match.capturedStart(0) > from)
                ops.append(NoteOp::insert(op.text.mid(from, match.capturedStart(0) - from), op.attributes));
            const qsizetype index = tokenIndex(match, images.size());
            if (index >= 0)
                ops.append(NoteOp::insertEmbed(NoteEmbed::image(images[index].alt, images[index].source)));
            from = match.capturedEnd(0);
        }
        if (from < op.text.size())
            ops.append(NoteOp::insert(op.text.mid(from), op.attributes));
    }
    return NoteDocument::fromOps(ops);
}

QStringList noteImagePathsIn(const QString &markdown)
{
    QStringList paths;
    auto lines = noteImageLinePattern().globalMatch(ecmaMatchable(markdown));
    while (lines.hasNext()) {
        const QString source = lines.next().captured(2);
        if (!source.startsWith(kFileScheme))
            continue;
        const QString path = source.mid(kFileScheme.size()).trimmed();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace kirt

namespace kirt {

QString noteMarkdownWithoutStoredImages(const QString &markdown)
{
    const QString text = ecmaMatchable(markdown);
    QString kept;
    qsizetype last = 0;
    bool changed = false;
    auto lines = noteImageLinePattern().globalMatch(text);
    while (lines.hasNext()) {
        const QRegularExpressionMatch match = lines.next();
        if (!match.captured(2).startsWith(kFileScheme))
            continue;
        kept += QStringView(text).mid(last, match.capturedStart(0) - last);
        kept += noteImageAlt(match).trimmed();
        last = match.capturedEnd(0);
        changed = true;
    }
    if (!changed)
        return markdown;
    kept += QStringView(text).mid(last);
    return kept;
}

} // namespace kirt
