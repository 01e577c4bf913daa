/*
 * Drives the description field's logic with no view at all: the tag and shortcut functions are
 * called directly, and a field model gets the calls that an editor, a toolbar and a host would
 * make. Signal spies record what the model asks of its view and host, so the tests compare its
 * state with the edits, replaced texts and focus requests that went out. Focus has to be reported
 * by hand before a selection counts, and delays pass only when the test clock is advanced. The
 * height test builds bare models with its own settings instead of the shared fixture.
 */
#include "rich_description_field_model.h"

#include "testing/test_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

struct UnderlineCase {
    const char *name;
    const char *text;
    qsizetype from;
    qsizetype to;
    const char *result;
    qsizetype selectionStart;
    qsizetype selectionEnd;
};
class UnderlineTags : public ::testing::TestWithParam<UnderlineCase> {};

TEST_P(UnderlineTags, ToggleAroundTheRange)
{
    const UnderlineCase c = GetParam();
    const MarkdownEdit edit = toggleUnderlineTags(QString::fromUtf8(c.text), c.from, c.to);
    EXPECT_EQ(edit.text, QString::fromUtf8(c.result));
    EXPECT_EQ(edit.selectionStart, c.selectionStart);
    EXPECT_EQ(edit.selectionEnd, c.selectionEnd);
}

// The expected offsets follow from the tag lengths, 3 for the opening tag and 4 for the closing
// one. Wrapping 2..6 moves the selection to 5..9, while the range 2..13 covers 3 + 4 + 4
// characters and shrinks to 2..6. The last argument names the cases, so each name must be unique
// and free of spaces and dashes for GoogleTest.
INSTANTIATE_TEST_SUITE_P(RichDescriptionField, UnderlineTags, ::testing::Values(
    UnderlineCase {"CaretInsertsAPairAroundIt", "ab", 1, 1, "a<u></u>b", 4, 4},
    UnderlineCase {"WordWrapsAndStaysSelected", "a word b", 2, 6, "a <u>word</u> b", 5, 9},
    UnderlineCase {"WordWithItsTagsLeavesTheBareWordSelected", "a <u>word</u> b", 2, 13, "a word b", 2, 6},
    UnderlineCase {"WordInsideTheTagsRemovesThem", "a <u>word</u> b", 5, 9, "a word b", 2, 6},
    UnderlineCase {"ExactlyAnEmptyPairRemovesIt", "x<u></u>y", 1, 8, "xy", 1, 1},
    UnderlineCase {"TagsOnlyOnOneSideWrapAgain", "<u>word", 3, 7, "<u><u>word</u>", 6, 10}),
    [](const ::testing::TestParamInfo<UnderlineCase> &info) { return std::string(info.param.name); });

TEST(RichDescriptionField, FormatKeysTakeCtrlOrCmdAlone)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString action;
    };
    // The keypad flag is the one extra modifier that does not spoil a shortcut; Shift, Alt, or
    // Ctrl and Cmd together do. QString() as the expected action matches an empty string as well
    // as a null one, because QString compares them as equal.
    const QList<Case> cases {
        {Qt::Key_B, Qt::ControlModifier, u"bold"_s},
        {Qt::Key_I, Qt::MetaModifier, u"italic"_s},
        {Qt::Key_U, Qt::ControlModifier | Qt::KeypadModifier, u"underline"_s},
        {Qt::Key_K, Qt::ControlModifier, u"link"_s},
        {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, QString()},
        {Qt::Key_I, Qt::ControlModifier | Qt::AltModifier, QString()},
        {Qt::Key_B, Qt::ControlModifier | Qt::MetaModifier, QString()},
        {Qt::Key_B, Qt::NoModifier, QString()},
        {Qt::Key_X, Qt::ControlModifier, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(descriptionShortcutAction(c.key, c.modifiers), c.action) << c.key << " " << c.modifiers.toInt();
}

// A field as the detail panel sets it up, on a clock the test moves.
class DescriptionField : public ::testing::Test {
protected:
    DescriptionField()
    {
        field.setMinLines(5);
        field.setFontSize(13);
        field.setAllowExpand(true);
        field.setValue(u"first"_s);
        field.setSourceKey(u"n1"_s);
    }

    // Declared before the field, so that the test clock is in place when the model is built and
    // outlives it.
    testing::TestClock clock {QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    RichDescriptionFieldModel field;
    // The spies connect before the constructor body configures the field, so they also count what
    // that set-up emits. Tests that expect exactly one edit therefore rely on host values and keys
    // causing none.
    QSignalSpy edits {&field, &RichDescriptionFieldModel::edited};
    QSignalSpy replaced {&field, &RichDescriptionFieldModel::textReplaced};
    QSignalSpy focusRequests {&field, &RichDescriptionFieldModel::focusEditorRequested};
};

TEST_F(DescriptionField, BoldBeforeAnySelectionActsAtTheEndAndAnEmptySelectionAlwaysInsertsAPair)
{
    // A new value with a new key gives an empty field whose editor has never reported a selection,
    // so the action falls back to the end of the text, offset 0 here.
    field.setValue(QString());
    field.setSourceKey(u"n2"_s);
    field.toggleBold();
    EXPECT_TRUE(field.editing()) << "a toolbar action starts editing";
    EXPECT_EQ(field.text(), u"****"_s);
    EXPECT_EQ(field.selectionStart(), 2);
    EXPECT_EQ(field.selectionEnd(), 2);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.last().at(0).toString(), u"****"_s);
    EXPECT_EQ(focusRequests.size(), 1) << "an editor without the focus is given it";

    // The focus comes first because a selection reported without it is ignored. The caret at 2
    // sits between two pairs of stars, yet the action inserts another pair there instead of
    // removing the markers around it.
    field.setEditorFocused(true);
    field.editorSelectionChanged(2, 2);
    field.toggleBold();
    EXPECT_EQ(field.text(), u"********"_s);
    EXPECT_EQ(focusRequests.size(), 1);

    field.editorTextEdited(u"say hi"_s);
    // Offsets 4..6 cover "hi". After wrapping, the model must keep the selection on the bare word,
    // or the second toggle would not find the markers to remove.
    field.editorSelectionChanged(4, 6);
    field.toggleItalic();
    EXPECT_EQ(field.text(), u"say *hi*"_s);
    field.toggleItalic();
    EXPECT_EQ(field.text(), u"say hi"_s) << "a selection inside its markers is unwrapped";
}

TEST_F(DescriptionField, TheFirstActionWithoutAnySelectionWorksAtTheEnd)
{
    field.toggleUnderline();
    EXPECT_EQ(field.text(), u"first<u></u>"_s);
    // "first" ends at 5 and the opening tag adds 3, which puts the caret between the tags.
    EXPECT_EQ(field.selectionStart(), 8);
}

TEST_F(DescriptionField, HostValuesWaitWhileTheEditorHasTheFocus)
{
    field.beginEditing();
    field.setEditorFocused(true);
    field.editorTextEdited(u"first draft "_s);
    field.setValue(u"first draft"_s); // the host's trimmed copy
    EXPECT_EQ(field.text(), u"first draft "_s) << "what comes back while typing never overwrites";
    field.setValue(u"from elsewhere"_s);
    EXPECT_EQ(field.text(), u"first draft "_s);

    // The clock is not advanced after this loss, so the wait that ends editing has not run out.
    // Taking a host value thus depends on the focus, not on the field having returned to reading.
    field.setEditorFocused(false);
    // This value was already handed in while the editor had the focus, so setting it again is no
    // change and the draft stays. A host value held back during typing is not applied later by
    // itself.
    field.setValue(u"from elsewhere"_s);
    EXPECT_EQ(field.text(), u"first draft "_s) << "only a differing value replaces the text";
    field.setValue(u"newer"_s);
    EXPECT_EQ(field.text(), u"newer"_s);
    EXPECT_EQ(replaced.last().at(0).toString(), u"newer"_s);
    EXPECT_EQ(edits.size(), 1) << "a host value is not handed back as an edit";
}

TEST_F(DescriptionField, AFocusLossOf250msEndsEditingAndAQuickReturnKeepsIt)
{
    field.beginEditing();
    EXPECT_EQ(focusRequests.size(), 1);
    field.setEditorFocused(true);

    field.setEditorFocused(false);
    clock.advance(200ms);
    field.setEditorFocused(true);
    // 300 ms have now passed since the loss, so a countdown that the returning focus had failed to
    // cancel would have ended editing by this point.
    clock.advance(100ms);
    EXPECT_TRUE(field.editing()) << "focus back within 250 ms";

    field.setEditorFocused(false);
    // The two steps pin the limit from both sides: still editing at 249 ms, ended at exactly 250
    // ms.
    clock.advance(249ms);
    EXPECT_TRUE(field.editing());
    clock.advance(1ms);
    EXPECT_FALSE(field.editing());
}

TEST_F(DescriptionField, TheLargerViewsChangesFollowIntoTheSmallField)
{
    field.beginEditing();
    field.expandedTextEdited(u"longer text"_s);
    EXPECT_EQ(field.text(), u"longer text"_s);
    // One change from the dialog goes two ways: out to the host as an edit, and to the small
    // editor as a replaced text.
    EXPECT_EQ(edits.last().at(0).toString(), u"longer text"_s);
    EXPECT_EQ(replaced.last().at(0).toString(), u"longer text"_s);
    EXPECT_EQ(field.selectionStart(), 11) << "the selection restarts at the end";
}

TEST_F(DescriptionField, DoneLeavesEditingAndDropsTheFocus)
{
    QSignalSpy drops(&field, &RichDescriptionFieldModel::focusDropRequested);
    field.beginEditing();
    field.setEditorFocused(true);
    field.finishEditing();
    EXPECT_FALSE(field.editing());
    EXPECT_EQ(drops.size(), 1);
}

TEST_F(DescriptionField, AnotherNodeStartsTheFieldAfreshWhileTyping)
{
    QSignalSpy drops(&field, &RichDescriptionFieldModel::focusDropRequested);
    field.beginEditing();
    field.setEditorFocused(true);
    field.editorTextEdited(u"first typed"_s);
    // The panel moves to another node: its value arrives while the editor still has the focus.
    field.setValue(u"second node"_s);
    // The value alone would be held back because the editor has the focus. The new key is what
    // makes the field drop the typed text, take the waiting value and leave editing.
    field.setSourceKey(u"n2"_s);
    EXPECT_EQ(field.text(), u"second node"_s);
    EXPECT_FALSE(field.editing());
    EXPECT_FALSE(field.editorFocused());
    EXPECT_EQ(drops.size(), 1);
    ASSERT_EQ(edits.size(), 1) << "the typing went out before the switch, and nothing of the switch does";

    // The other order: the key first, then the value.
    field.setSourceKey(u"n3"_s);
    // The restart has cleared the focus flag, so a value that arrives after its key is taken at
    // once. Hosts may therefore set the two in either order.
    field.setValue(u"third node"_s);
    EXPECT_EQ(field.text(), u"third node"_s);
}

TEST_F(DescriptionField, BlankTextShowsTheHintAndNoExpandButton)
{
    EXPECT_TRUE(field.showExpandButton());
    // Whitespace and line breaks alone count as blank, although the text itself is not empty.
    field.setValue(u"  \n \n"_s);
    EXPECT_TRUE(field.blank());
    EXPECT_FALSE(field.showExpandButton());
    field.setAllowExpand(false);
    field.setValue(u"text"_s);
    EXPECT_FALSE(field.showExpandButton());
}

TEST(RichDescriptionField, HeightsOfTheHostConfigurations)
{
    RichDescriptionFieldModel detail;
    detail.setMinLines(5);
    detail.setFontSize(13);
    // A height is lines * font size * 1.5 + 24, here 97.5 + 24 = 121.5. The 24 is part of the
    // minimum even though this field is unframed.
    EXPECT_DOUBLE_EQ(detail.minHeight(), 5 * 13 * 1.5 + 24);
    EXPECT_EQ(detail.readingMinHeight(), 0) << "an unframed reading view has no minimum";
    EXPECT_EQ(detail.maxHeight(), -1);
    EXPECT_FALSE(detail.scrollsInside());
    EXPECT_EQ(detail.readingHeightFor(20), 20);
    EXPECT_EQ(detail.editorHeightFor(40), 121.5) << "the editor shows at least its lines";

    RichDescriptionFieldModel zoomCard;
    zoomCard.setMinLines(2);
    zoomCard.setMaxLines(4);
    zoomCard.setFontSize(14);
    zoomCard.setFramed(true);
    // The limit is 4 * 14 * 1.5 + 24 = 108 and the framed minimum 2 * 14 * 1.5 + 24 = 66, so
    // content of 500 and of 10 is clamped to these two bounds.
    EXPECT_DOUBLE_EQ(zoomCard.maxHeight(), 108);
    EXPECT_DOUBLE_EQ(zoomCard.readingMinHeight(), 2 * 14 * 1.5 + 24);
    EXPECT_DOUBLE_EQ(zoomCard.readingHeightFor(500), 108);
    EXPECT_DOUBLE_EQ(zoomCard.readingHeightFor(10), 66);
    EXPECT_TRUE(zoomCard.scrollsInside());

    RichDescriptionFieldModel expanded;
    expanded.setMaxLines(4);
    expanded.setExpands(true);
    // The line limit of 4 stays set but is ignored while the field expands, and the field scrolls
    // inside even though it has no maximum height.
    EXPECT_EQ(expanded.maxHeight(), -1) << "a field that fills its parent has no line limit";
    EXPECT_TRUE(expanded.scrollsInside());
    EXPECT_EQ(expanded.readingPadding(), 8);
    expanded.setFramed(true);
    EXPECT_EQ(expanded.readingPadding(), 12);
}

} // namespace
} // namespace kirt
