import QtQuick
import Kirt

// The screen of "/google-connected": a spinner while the Google calendar connection that came
// back from the browser is finished and loaded; the outcome shows in a snack bar on the way home.
Rectangle {
    id: root

    property AppRouter router: null
    readonly property alias model: result

    color: Theme.page

    ConnectionResultModel {
        id: result
        objectName: "connectionResultModel"
        provider: "google"
        router: root.router
    }

    Timer {
        interval: 0
        running: true
        onTriggered: result.start()
    }

    AuthSpinner {
        objectName: "connectionSpinner"
        anchors.centerIn: parent
        size: 28
        color: Theme.primaryAccent
    }
}
