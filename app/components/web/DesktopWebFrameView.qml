import QtQuick
import QtWebEngine
import Kirt

// The page of a web frame. It is a file of its own, loaded by address, so that the web engine
// is loaded only when a first page is shown, never with the screens that merely hold a frame.
WebEngineView {
    required property DesktopWebFrameModel frame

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
