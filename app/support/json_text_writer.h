#pragma once

#include <QString>
#include <QStringView>

namespace kirt {

// Appends JSON text to a QString through a cursor into room reserved ahead, for the writers of
// large documents (exports of whole boards): QString's own append checks the string's sharing
// and room on every call, which costs more than the writing itself. Texts are written as the
// stored formats expect: non-ASCII as is, and only quotes, backslashes and control characters
// escaped. The string holds the finished text only after finish() or the writer's end; until
// then nothing else may touch it.
class JsonTextWriter {
public:
    // Writes after the text out already holds, with room for about expectedSize more characters
    // made at once.
    explicit JsonTextWriter(QString &out, qsizetype expectedSize = 0);
    ~JsonTextWriter() { finish(); }
    JsonTextWriter(const JsonTextWriter &) = delete;
    JsonTextWriter &operator=(const JsonTextWriter &) = delete;

    // Makes room for count more characters at the cursor. Growing moves the text at most a few
    // times, doubling the room each time.
    void reserve(qsizetype count)
    {
        if (_end - _cursor < count)
            grow(count);
    }

    // Text that needs no escaping (punctuation, layout, numbers already written).
    void raw(char16_t c)
    {
        reserve(1);
        *_cursor++ = c;
    }
    void raw(QStringView text);
    // The text in quotes.
    void string(QStringView text);
    void integer(qint64 value);
    // The shortest text that reads back as the same double, with ".0" added to whole values
    // and plain digits for everyday magnitudes; null for infinities and NaN.
    void real(double value);
    void boolean(bool value) { raw(value ? QStringView(u"true") : QStringView(u"false")); }
    void null() { raw(QStringView(u"null")); }
    // The name of an object's member: a comma unless it is the first, the line break and blanks
    // of its depth, the quoted name and a colon, followed by a blank when indented.
    void memberName(QStringView name, bool first, int indent, int depth);
    // A line break and indent blanks per level of depth; nothing when indent is 0.
    void newline(int indent, int depth);

    // Ends the string at the text written so far. Writing may go on afterwards.
    void finish();

private:
    void grow(qsizetype count);

    QString &_out;
    // The string's size is kept at its capacity while writing; _cursor is where the text ends.
    char16_t *_cursor = nullptr;
    char16_t *_end = nullptr;
};

} // namespace kirt
