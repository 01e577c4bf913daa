#include "globals/modal_focus.h"
#include "globals/text_lookup.h"
#include "testing/view_harness.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// Every dialog of the app opens through the one dialog host: while it is open it counts in the
// modal depth (the screens behind blur and dim), Escape closes it, and the field the user was
// typing in has the keyboard focus again afterwards.
struct DialogCase {
    const char *name;
    // The dialog, named "dialog" (or found by `dialogName`), declared beside a focused field.
    const char *dialog;
    const char *dialogName;
    // Completion dialogs open and close with their `shown` flag; the rest by open().
    bool byShown;
};

class DialogHost : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override { TextLookup::instance()->setGerman(false); }
    void TearDown() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
    }
    ViewHarness harness;
};

TEST_P(DialogHost, CountsWhileOpenClosesOnEscapeAndGivesTheFocusBack)
{
    const DialogCase c = GetParam();
    const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Kirt\n"
                                             "Item {\n    TextField { objectName: \"field\"; x: 10; y: 10; width: 200; focus: true }\n")
        + c.dialog + "\n}\n";
    QQuickItem *root = harness.load(qml, QSize(720, 640));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    QQuickItem *field = harness.find(u"field"_s);
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    QObject *dialog = harness.findObject(QString::fromUtf8(c.dialogName));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(ModalFocus::instance()->depth(), 0);

    if (c.byShown)
        dialog->setProperty("shown", true);
    else
        QMetaObject::invokeMethod(dialog, "open");
    harness.settle();
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(ModalFocus::instance()->depth(), 1);
    EXPECT_FALSE(field->hasActiveFocus()) << "the dialog holds the keyboard while open";
    harness.screenshot(u"dialog_host_"_s + QString::fromUtf8(c.name));

    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
    EXPECT_TRUE(field->hasActiveFocus()) << "typing goes to the field again";
    if (c.byShown)
        dialog->setProperty("shown", false);

    // A second opening counts and returns the focus just the same.
    if (c.byShown)
        dialog->setProperty("shown", true);
    else
        QMetaObject::invokeMethod(dialog, "open");
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 1);
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
    EXPECT_TRUE(field->hasActiveFocus());
}

INSTANTIATE_TEST_SUITE_P(Kit, DialogHost, ::testing::Values(
    DialogCase {"draggable", R"(UiDraggableDialog { objectName: "dialog"; title: "Planning meeting"; icon: "\ue087" })", "dialog", false},
    DialogCase {"admin", R"(AdminDialogFrame { objectName: "dialog"; title: "Users"; frameWidth: 440 })", "dialog", false},
    DialogCase {"guest", R"(GuestSignOutDialog { objectName: "dialog" })", "dialog", false},
    DialogCase {"score", R"(DetailScoreChip { })", "scoreDialog", false},
    DialogCase {"question", R"(CompletionQuestionDialog { objectName: "dialog"; title: "Complete the goal?"; yesLabel: "Yes"; noLabel: "No" })", "dialog", true},
    DialogCase {"postpone", R"(PostponeDialog { objectName: "dialog" })", "dialog", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Two dialogs one over the other: closing the upper one hands the focus back to the lower one's
// field and keeps the screens dimmed.
TEST(DialogHostStack, ClosingTheUpperDialogReturnsToTheLowerOne)
{
    ViewHarness harness;
    QQuickItem *root = harness.load(R"(
import QtQuick
import QtQuick.Controls.Basic
import Kirt
Item {
    UiDialogHost {
        objectName: "lower"
        width: 300; height: 200
        contentItem: TextField { objectName: "lowerField" }
    }
    UiDialogHost { objectName: "upper"; width: 200; height: 100; x: 40; y: 40 }
}
)",
                                     QSize(600, 400));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QObject *lower = harness.findObject(u"lower"_s);
    QObject *upper = harness.findObject(u"upper"_s);
    QMetaObject::invokeMethod(lower, "open");
    harness.settle();
    QQuickItem *lowerField = harness.find(u"lowerField"_s);
    ASSERT_NE(lowerField, nullptr);
    lowerField->forceActiveFocus();
    QMetaObject::invokeMethod(upper, "open");
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 2);
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_FALSE(upper->property("visible").toBool());
    EXPECT_TRUE(lower->property("visible").toBool());
    EXPECT_EQ(ModalFocus::instance()->depth(), 1);
    EXPECT_TRUE(lowerField->hasActiveFocus());
    QMetaObject::invokeMethod(lower, "close");
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
    EXPECT_EQ(harness.warnings(), QStringList());
}

} // namespace
} // namespace kirt
