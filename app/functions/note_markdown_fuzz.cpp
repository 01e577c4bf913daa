// Feeds arbitrary stored note bodies to the Markdown reader. A body that reads is written
// back; the written body must read to the same document (a stored note opens exactly as it
// was saved), and writing is stable from then on. A blank document is saved as an empty body.
// Markdown cannot place bold, italic and strike everywhere (the writer drops them from such a
// line), so the documents are compared without those three; everything else must match.
// On a failed check the documents are printed before the abort, to tell the fault at a glance.
#include "functions/note_markdown.h"
#include "functions/note_markdown_codec.h"
#include "models/note_document.h"
#include "testing/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

using kirt::testing::check;

namespace {

// The text with line breaks and other control characters spelled out.
QByteArray visible(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c == u'\n')
            out += "\\n";
        else if (c.unicode() < 0x20 || c == u'\\')
            out += QByteArray("\\x") + QByteArray::number(c.unicode(), 16);
        else
            out += QString(c).toUtf8();
    }
    return out;
}

void print(const char *title, const kirt::NoteDocument &document)
{
    std::fprintf(stderr, "%s:\n", title);
    for (const kirt::NoteOp &op : document.ops()) {
        const kirt::NoteAttributes &a = op.attributes;
        std::fprintf(stderr, "  [%s] b%d i%d u%d s%d c%d link=%s h%d list%d indent%d q%d code%d",
            visible(op.text).constData(), a.bold, a.italic, a.underline, a.strike, a.code, visible(a.link).constData(),
            a.heading, int(a.list), a.indent, a.quote, a.codeBlock);
        if (op.embed)
            std::fprintf(stderr, " embed=%s alt=%s source=%s", visible(op.embed->type).constData(),
                visible(op.embed->alt).constData(), visible(op.embed->source).constData());
        std::fprintf(stderr, "\n");
    }
}

kirt::NoteDocument withoutEmphasis(const kirt::NoteDocument &document)
{
    QList<kirt::NoteLine> lines = document.lines();
    for (kirt::NoteLine &line : lines) {
        for (kirt::NoteRun &run : line.runs)
            run.attributes.bold = run.attributes.italic = run.attributes.strike = false;
    }
    return kirt::NoteDocument::fromLines(lines);
}

void checkRoundTrip(const kirt::NoteDocument &document, const QString &written, const kirt::NoteDocument &reread)
{
    if (reread == document || withoutEmphasis(reread) == withoutEmphasis(document))
        return;
    std::fprintf(stderr, "written: %s\n", visible(written).constData());
    print("read", document);
    print("read back", reread);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const kirt::NoteDocument document = kirt::noteDocumentFromMarkdown(body);
    check(!document.ops().isEmpty() && document.plainText().endsWith(u'\n'), "document ends with a line break");
    const QString written = kirt::noteMarkdownFromDocument(document);
    kirt::noteImagePathsIn(body);
    if (document.isBlank()) {
        check(written.isEmpty(), "a blank document is saved empty");
        return 0;
    }
    const kirt::NoteDocument reread = kirt::noteDocumentFromMarkdown(written);
    checkRoundTrip(document, written, reread);
    check(kirt::noteMarkdownFromDocument(reread) == written, "writing is stable");

    // The codec alone, without the image lines.
    const kirt::NoteDocument plain = kirt::readNoteMarkdown(body);
    const QString plainWritten = kirt::writeNoteMarkdown(plain);
    if (!plain.isBlank())
        checkRoundTrip(plain, plainWritten, kirt::readNoteMarkdown(plainWritten));
    return 0;
}
