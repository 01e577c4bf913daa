import QtQuick
import QtQuick.Controls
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

    // The screen is made once the window has given the root its size, and made at that size.
    // Made at no size, a page would build its narrow layout first and throw it away as soon as
    // its loader gave it the window's width.
    property bool _sized: false
    onWidthChanged: if (root.width > 0) root._sized = true
    Component.onCompleted: if (root.width > 0) root._sized = true
    on_SizedChanged: screen.route()
    Connections {
        target: shell
        function onChanged() { screen.route() }
    }

    contentItem: Loader {
        id: screen
        objectName: "routedScreen"

        // Loads the routed screen unless it shows already: the root's values change for other
        // reasons too, and loading again would make the screen anew.
        function route() {
            const next = shell.screenSource;
            if (!root._sized || String(screen.source) === String(next))
                return;
            screen.setSource(next, { width: root.availableWidth, height: root.availableHeight });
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
