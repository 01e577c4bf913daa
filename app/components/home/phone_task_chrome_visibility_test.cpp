/*
 * Loads a small QML scene and checks that a wrapped bar disappears and gives up its room while a
 * node is selected, then returns with its text.
 */
#include "globals/app_state.h"
#include "models/node.h"
#include "support/device_store.h"
#include "testing/view_harness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The lower item's y measures the bar: 24 while the field shows, 0 once it is hidden.
constexpr const char *wrappedField = R"(
import QtQuick
import Kirt
Column {
    property bool hiding: true
    PhoneTaskChromeVisibility {
        objectName: "holder"
        width: 200
        hiding: parent.hiding
        TextInput { objectName: "field"; height: 24 }
    }
    Item { objectName: "below"; width: 10; height: 10 }
}
)";

class ChromeVisibilityView : public ::testing::Test {
protected:
    ChromeVisibilityView() { setSharedPrefs(&prefs); }
    ~ChromeVisibilityView() override
    {
        // A QML warning during the test fails it too.
        EXPECT_EQ(harness.warnings(), QStringList());
        // The destructor body runs before the members are destroyed, so the shared pointer is
        // cleared while the store still exists.
        setSharedPrefs(nullptr);
    }
    void select(bool on)
    {
        Node node;
        node.id = u"n1"_s;
        state.selectNode(on ? std::optional<Node>(node) : std::nullopt);
        harness.settle();
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    // Declared last and so destroyed first, while the state and the store are still there.
    testing::ViewHarness harness;
};

TEST_F(ChromeVisibilityView, HidesWhileANodeIsSelectedKeepingItsStateAndRoom)
{
    QQuickItem *root = harness.load(wrappedField);
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QQuickItem *field = harness.find(u"field"_s);
    QQuickItem *below = harness.find(u"below"_s);
    ASSERT_TRUE(field && below);
    // The click gives the field focus, so the key lands in it; the typed letter later proves the
    // state was kept.
    harness.click(field);
    harness.press(Qt::Key_A);
    EXPECT_EQ(below->y(), 24);

    select(true);
    EXPECT_FALSE(field->isVisible());
    // Polled, since a Column places its children in a later layout step.
    EXPECT_TRUE(testing::ViewHarness::waitFor([below] { return below->y() == 0; })) << "a hidden bar takes no room";
    select(false);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->property("text").toString(), u"a"_s) << "the bar kept its state";

    root->setProperty("hiding", false);
    select(true);
    EXPECT_TRUE(field->isVisible()) << "without hiding the bar stays";
}

} // namespace
} // namespace kirt
