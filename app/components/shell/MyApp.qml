import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The app root: the routed screen on the theme's page colour, with the locale of the app's
// language and the font and text size of the appearance settings.
Control {
    id: root

    AppRoot { id: shell }

    padding: 0
    locale: Qt.locale(shell.localeName)
    font.family: shell.fontFamily
    font.pixelSize: shell.basePixelSize

    // The page colour moves with every other colour when the theme changes.
    background: Rectangle {
        objectName: "rootBackground"
        color: Theme.page
    }

    // The screen is made once the window has given the root its size. Made at no size, a page
    // would build its narrow layout first and throw it away at the window's first resize.
    property bool _sized: false
    onWidthChanged: if (root.width > 0) root._sized = true
    Component.onCompleted: if (root.width > 0) root._sized = true

    // The maintenance notice stands over every routed screen, the sign-in and dialogs included.
    contentItem: MaintenanceGate {
        Loader {
            objectName: "routedScreen"
            source: root._sized ? shell.screenSource : ""
        }
    }

    // Messages of code without a view of its own, over every screen.
    UiSnackBar {
        objectName: "snackBar"
        z: 100
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
