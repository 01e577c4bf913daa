import QtQuick
import Kirt

// The screen of "/google-login": a spinner while the Google sign-in that came back from the
// browser is finished; then the home page, or the sign-in screen with the reason it failed.
Rectangle {
    id: root

    // The router to read the callback from and to move on with; the app's own when unset.
    property AppRouter router: null
    readonly property alias model: login

    color: Theme.page

    GoogleLoginScreenModel {
        id: login
        objectName: "googleLoginModel"
        router: root.router
    }

    // The work starts once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: login.start()
    }

    AuthSpinner {
        objectName: "googleLoginSpinner"
        anchors.centerIn: parent
        size: 28
        color: Theme.primaryAccent
    }
}
