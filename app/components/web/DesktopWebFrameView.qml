import QtQuick
import QtWebEngine
import Kirt

// The page of a web frame. It is a file of its own, loaded by address, so that the web engine
// is loaded only when a first page is shown, never with the screens that merely hold a frame.
// The frame gives its model as the page is made; without one the page stays blank.
WebEngineView {
    property DesktopWebFrameModel frame

    objectName: "webFrameView"
    url: frame ? frame.address : ""
    backgroundColor: "transparent"
    settings.javascriptEnabled: false
    settings.javascriptCanOpenWindows: false
    onLoadingChanged: function (info) {
        if (!frame)
            return
        if (info.status === WebEngineView.LoadSucceededStatus)
            frame.loadFinished(true)
        else if (info.status === WebEngineView.LoadFailedStatus)
            frame.loadFinished(false)
    }
    onLoadProgressChanged: if (frame) frame.loadProgress(loadProgress)
    onNavigationRequested: function (request) {
        if (frame && !frame.allowNavigation(request.url, request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation))
            request.reject()
    }
    onNewWindowRequested: function (request) {
        if (frame)
            frame.allowNavigation(request.requestedUrl, true)
    }
}
