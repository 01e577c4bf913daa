// Feeds arbitrary stored note bodies to the Markdown reader. A body that reads is written
// back; the written body must read to the same document (a stored note opens exactly as it
// was saved), and writing is stable from then on.
#include "functions/note_markdown.h"
#include "functions/note_markdown_codec.h"
#include "models/note_document.h"

#include <cstdlib>
#include <cstdio>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const kirt::NoteDocument document = kirt::noteDocumentFromMarkdown(body);
    check(!document.ops().isEmpty() && document.plainText().endsWith(u'\n'));
    const QString written = kirt::noteMarkdownFromDocument(document);
    const kirt::NoteDocument reread = kirt::noteDocumentFromMarkdown(written);
    auto dump = [](const kirt::NoteDocument &d) { for (const auto &op : d.ops()) fprintf(stderr, "  op[%s] b%d i%d s%d c%d h%d l%d ind%d q%d cb%d link=%s embed=%s\n", qPrintable(QString(op.text).replace(u'\n', u'|')), op.attributes.bold, op.attributes.italic, op.attributes.strike, op.attributes.code, op.attributes.heading, int(op.attributes.list), op.attributes.indent, op.attributes.quote, op.attributes.codeBlock, qPrintable(op.attributes.link), op.embed ? qPrintable(op.embed->type + u' ' + op.embed->alt + u' ' + op.embed->source) : "-"); };
    if (!(reread == document)) { fprintf(stderr, "WRITTEN:\n%s\n-----\n", qPrintable(written)); dump(document); fprintf(stderr, "=====\n"); dump(reread); }
    check(reread == document);
    if (!(kirt::noteMarkdownFromDocument(reread) == written)) fprintf(stderr, "UNSTABLE\n");
    check(kirt::noteMarkdownFromDocument(reread) == written);
    kirt::noteImagePathsIn(body);

    // The codec alone, without the image lines.
    const kirt::NoteDocument plain = kirt::readNoteMarkdown(body);
    const QString plainWritten = kirt::writeNoteMarkdown(plain);
    if (!(kirt::readNoteMarkdown(plainWritten) == plain)) { fprintf(stderr, "PLAIN WRITTEN:\n%s\n-----\n", qPrintable(plainWritten)); dump(plain); fprintf(stderr, "=====\n"); dump(kirt::readNoteMarkdown(plainWritten)); }
    check(kirt::readNoteMarkdown(plainWritten) == plain);
    return 0;
}
