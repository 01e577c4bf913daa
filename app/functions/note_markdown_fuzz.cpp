// Feeds arbitrary stored note bodies to the Markdown reader. A body that reads is written
// back; the written body must read to the same document (a stored note opens exactly as it
// was saved), and writing is stable from then on.
#include "functions/note_markdown.h"
#include "functions/note_markdown_codec.h"
#include "models/note_document.h"

#include <cstdlib>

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
    check(reread == document);
    check(kirt::noteMarkdownFromDocument(reread) == written);
    kirt::noteImagePathsIn(body);

    // The codec alone, without the image lines.
    const kirt::NoteDocument plain = kirt::readNoteMarkdown(body);
    const QString plainWritten = kirt::writeNoteMarkdown(plain);
    check(kirt::readNoteMarkdown(plainWritten) == plain);
    return 0;
}
