/*
 * Checks the dialog count against the two process-wide singletons, first by calling the observer
 * directly and then through a fake dialog's signals. Since the count outlives each test, the
 * fixture demands 0 before a test and pops back to 0 after it. Changes arrive through the event
 * queue, so a test has to call settle() before it reads a new depth.
 */
#include "globals/modal_focus.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kirt {
namespace {

class ModalCounter : public ::testing::Test {
protected:
    void SetUp() override { settle(); ASSERT_EQ(ModalFocus::instance()->depth(), 0); }
    void TearDown() override
    {
        // Each pop is only queued, so without settle() inside the loop the depth would never fall
        // and the loop would not end.
        while (ModalFocus::instance()->depth() > 0) {
            observer->didPop(WindowKind::Dialog);
            settle();
        }
    }
    static void settle() { QCoreApplication::processEvents(); }

    ModalFocusObserver *observer = ModalFocusObserver::instance();
    ModalFocus *focus = ModalFocus::instance();
};

TEST_F(ModalCounter, ChangesLandAfterTheCurrentWork)
{
    int notified = 0;
    QObject::connect(focus, &ModalFocus::depthChanged, focus, [&] { ++notified; });
    observer->didPush(WindowKind::Dialog);
    observer->didPush(WindowKind::Dialog);
    EXPECT_EQ(focus->depth(), 0);
    settle();
    EXPECT_EQ(focus->depth(), 2);
    // Two queued changes run setDepth() separately, 0 to 1 and 1 to 2, so there are two
    // notifications.
    EXPECT_EQ(notified, 2);
    // The lambda holds a reference to the local `notified`, while `focus` lives on into later
    // tests.
    QObject::disconnect(focus, nullptr, focus, nullptr);
}

TEST_F(ModalCounter, OnlyDialogsCount)
{
    observer->didPush(WindowKind::Page);
    observer->didPush(WindowKind::PopupMenu);
    observer->didPush(WindowKind::Dialog);
    observer->didRemove(WindowKind::Page);
    settle();
    EXPECT_EQ(focus->depth(), 1);
    observer->didPop(WindowKind::PopupMenu);
    settle();
    EXPECT_EQ(focus->depth(), 1);
}

TEST_F(ModalCounter, NeverFallsBelowZero)
{
    observer->didPush(WindowKind::Dialog);
    observer->didPop(WindowKind::Dialog);
    observer->didPop(WindowKind::Dialog);
    observer->didRemove(WindowKind::Dialog);
    // The depth goes 0, 1, 0, 0, 0.
    settle();
    EXPECT_EQ(focus->depth(), 0);
    observer->didPush(WindowKind::Dialog);
    settle();
    // Surplus pops leave no debt: an unclamped sum would be -2 here, and this push would give -1.
    EXPECT_EQ(focus->depth(), 1);
}

// A stand-in for a dialog window with the signals the observer listens to.
class FakeDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible MEMBER visible)
public:
    bool visible = false;
signals:
    void aboutToShow();
    void closed();
};

TEST_F(ModalCounter, WatchedDialogsCountWhileShownAndWhenTornDownOpen)
{
    FakeDialog first, second;
    auto *third = new FakeDialog;
    observer->watch(&first);
    observer->watch(&second);
    observer->watch(third);
    emit first.aboutToShow();
    emit first.aboutToShow(); // shown twice without closing counts once
    emit second.aboutToShow();
    emit third->aboutToShow();
    settle();
    EXPECT_EQ(focus->depth(), 3);

    // The second closed() finds the dialog already marked as not counted, so the depth goes from 3
    // to 2 and not to 1.
    emit second.closed();
    emit second.closed();
    settle();
    EXPECT_EQ(focus->depth(), 2);

    // Still marked as counted, so its destruction lowers the depth from 2 to 1 without a closed()
    // signal.
    delete third; // torn down by the app while open
    settle();
    EXPECT_EQ(focus->depth(), 1);

    emit first.closed();
    settle();
    EXPECT_EQ(focus->depth(), 0);
}

TEST_F(ModalCounter, DialogAlreadyVisibleWhenWatchedCounts)
{
    FakeDialog dialog;
    dialog.visible = true;
    observer->watch(&dialog);
    settle();
    EXPECT_EQ(focus->depth(), 1);
    // No aboutToShow() came before this; watch() marked the dialog as counted because it was
    // visible.
    emit dialog.closed();
    settle();
    EXPECT_EQ(focus->depth(), 0);
}

} // namespace
} // namespace kirt

#include "modal_focus_test.moc"
