// Feeds arbitrary typed lines to quick capture and to the inline title edit. Every word of the
// line is accounted for by exactly one token, the title is made of the text tokens' values,
// and the values it reads stay in their ranges.
#include "functions/quick_capture.h"
#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"
#include "testing/fuzz_check.h"

using namespace Qt::StringLiterals;

using kirt::testing::check;

namespace {

struct Lists {
    QList<kirt::Project> projects;
    QList<kirt::Node> goals;
    QList<kirt::Tag> tags;
};

const Lists &lists()
{
    static const Lists l = [] {
        Lists out;
        for (const auto &[id, name] : {std::pair(u"p1"_s, u"Haus"_s), std::pair(u"p2"_s, u"Haus-Bau"_s),
                 std::pair(u"p3"_s, u"Büro"_s), std::pair(u"p4"_s, u"büro"_s)}) {
            kirt::Project p;
            p.id = id;
            p.name = name;
            out.projects.append(p);
        }
        for (const auto &[id, name] :
            {std::pair(u"t1"_s, u"urgent"_s), std::pair(u"t2"_s, u"Ärger"_s), std::pair(u"t3"_s, u"x_y"_s)}) {
            kirt::Tag t;
            t.id = id;
            t.name = name;
            out.tags.append(t);
        }
        for (const auto &[id, title] : {std::pair(u"g1"_s, u"Marathon laufen"_s), std::pair(u"g2"_s, u"Umzug"_s)}) {
            kirt::Node g;
            g.id = id;
            g.title = title;
            g.kind = u"goal"_s;
            out.goals.append(g);
        }
        return out;
    }();
    return l;
}

void checkResult(const QString &text, const kirt::QuickCaptureResult &result)
{
    const QStringList words = kirt::quickCaptureWords(text);
    QString tokenText;
    QStringList values;
    for (const kirt::QuickCaptureToken &token : result.tokens) {
        check(!token.text.isEmpty());
        tokenText += token.text;
        if (token.kind == u"text")
            values.append(token.value);
        else
            check(token.value.isEmpty());
    }
    // The goal prefix splits its word in two tokens; nothing else splits, joins or drops.
    check(tokenText == words.join(QString()));
    check(result.tokens.size() >= words.size() && result.tokens.size() <= words.size() + 1);
    check(result.title == values.join(u' '));
    check(!result.stars || (*result.stars >= 1 && *result.stars <= 3));
    check(!result.estimateMin || (*result.estimateMin >= 1 && *result.estimateMin <= 1440));
    check(!result.dueDate || result.dueDate->isValid());
    check(!result.deadline || result.deadline->isValid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Lists &l = lists();
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        checkResult(input, kirt::parseQuickCapture(input, l.projects, l.goals, l.tags));
        break;
    case 1: {
        // The old title and the edited text, split at the first line break.
        const qsizetype cut = input.indexOf(u'\n');
        const QString oldTitle = cut < 0 ? input : input.left(cut);
        const QString edited = cut < 0 ? input : input.mid(cut + 1);
        const auto result = kirt::parseEditedTitle(oldTitle, edited, l.projects, l.goals, l.tags);
        checkResult(edited, result);
        check(!result.isGoal);
        if (cut < 0) {
            // An unchanged title keeps every word as text.
            for (const kirt::QuickCaptureToken &token : result.tokens)
                check(token.kind == u"text" && token.value == token.text);
        }
        break;
    }
    case 2: {
        const auto words = kirt::quickCaptureWords(input);
        for (const QString &kind : {u"tag"_s, u"deadline"_s, u"project"_s}) {
            const QString stripped = kirt::stripQuickCaptureKind(input, l.projects, kind, l.goals, l.tags);
            check(stripped.size() <= input.size() + words.size());
        }
        if (!words.isEmpty()) {
            kirt::matchQuickCaptureProjects(words.last(), l.projects);
            kirt::matchQuickCaptureTags(words.last(), l.tags);
            kirt::matchQuickCaptureGoals(words.last(), l.goals);
        }
        break;
    }
    }
    return 0;
}
