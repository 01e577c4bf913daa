#include "functions/note_markdown.h"

#include "functions/note_markdown_codec.h"
#include "models/note_document.h"
#include "support/ecma_regex.h"

#include <QRegularExpression>

namespace kirt {

namespace {

// Images cannot pass through the Markdown codec as embeds of a line of text, so each one is
// swapped for a numbered token before the codec runs and swapped back afterwards. The tokens
// exist only during a conversion.
const QString kTokenPrefix = QStringLiteral("DEZIRUVAVOZOR");
const QString kFileScheme = QStringLiteral("kirt-file://");

const QRegularExpression &imageToken()
{
    static const QRegularExpression pattern(QStringLiteral("DEZIRUVAVOZOR(\\d+)X"));
    return pattern;
}

QString token(qsizetype index)
{
    return kTokenPrefix + QString::number(index) + u'X';
}

// The image index a token names, or -1 when the number is no index of the list.
qsizetype tokenIndex(const QRegularExpressionMatch &match, qsizetype count)
{
    bool ok = false;
    const qsizetype index = match.capturedView(1).toLongLong(&ok);
    return ok && index >= 0 && index < count ? index : -1;
}

} // namespace

QString noteMarkdownFromDocument(const NoteDocument &document)
{
    if (document.isBlank())
        return {};
    QStringList images;
    QList<NoteOp> ops;
    ops.reserve(document.ops().size());
    for (const NoteOp &op : document.ops()) {
        if (op.embed && op.embed->isImage()) {
            ops.append(NoteOp::insert(token(images.size())));
            images.append(noteImageMarkdown(*op.embed));
        } else {
            ops.append(op);
        }
    }
    const QString markdown = writeNoteMarkdown(NoteDocument::fromOps(ops));
    if (images.isEmpty())
        return markdown;

    QString out;
    qsizetype last = 0;
    auto it = imageToken().globalMatch(markdown);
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
    if (body.trimmed().isEmpty())
        return NoteDocument();
    const QString markdown = ecmaMatchable(body);

    struct Image {
        QString alt;
        QString source;
    };
    QList<Image> images;
    QString tokenized;
    qsizetype last = 0;
    auto lines = noteImageLinePattern().globalMatch(markdown);
    while (lines.hasNext()) {
        const QRegularExpressionMatch match = lines.next();
        tokenized += QStringView(markdown).mid(last, match.capturedStart(0) - last);
        tokenized += token(images.size());
        images.append({match.captured(1), match.captured(2)});
        last = match.capturedEnd(0);
    }
    tokenized += QStringView(markdown).mid(last);

    const NoteDocument decoded = readNoteMarkdown(tokenized);
    if (images.isEmpty())
        return decoded;

    QList<NoteOp> ops;
    for (const NoteOp &op : decoded.ops()) {
        if (op.embed || !op.text.contains(kTokenPrefix)) {
            ops.append(op);
            continue;
        }
        qsizetype from = 0;
        auto tokens = imageToken().globalMatch(op.text);
        while (tokens.hasNext()) {
            const QRegularExpressionMatch match = tokens.next();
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
