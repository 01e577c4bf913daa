import QtQuick
import QtWebEngine
import Kirt

// One outside address in a frame, without scripts, with a spinner until it has loaded. Every
// clicked link opens in the browser and the frame keeps its page; a page that cannot load shows
// the failure icon. A new address makes a new page.
Item {
    id: root

    property url address

    DesktopWebFrameModel {
        id: frame
        objectName: "webFrameModel"
        address: root.address
    }

    UiIcon {
        objectName: "webFrameFailed"
        anchors.centerIn: parent
        visible: frame.failed
        glyph: frame.failureIcon
        size: 20
        color: Theme.textSecondary
        opacity: 0.7
    }

    Loader {
        anchors.fill: parent
        active: !frame.failed
        // Keyed by the address: a new address builds a new view.
        sourceComponent: frame.address.toString().length > 0 ? view : null
    }

    AuthSpinner {
        objectName: "webFrameSpinner"
        anchors.centerIn: parent
        visible: frame.loading && !frame.failed
        size: 18
    }

    Component {
        id: view
        WebEngineView {
            objectName: "webFrameView"
            url: frame.address
            backgroundColor: "transparent"
            settings.javascriptEnabled: false
            settings.javascriptCanOpenWindows: false
            onLoadingChanged: function (info) {
                if (info.status === WebEngineView.LoadSucceededStatus)
                    frame.loadFinished(true)
                else if (info.status === WebEngineView.LoadFailedStatus)
                    frame.loadFinished(false)
            }
            onLoadProgressChanged: frame.loadProgress(loadProgress)
            onNavigationRequested: function (request) {
                if (!frame.allowNavigation(request.url, request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation))
                    request.reject()
            }
            onNewWindowRequested: function (request) {
                frame.allowNavigation(request.requestedUrl, true)
            }
        }
    }
}
