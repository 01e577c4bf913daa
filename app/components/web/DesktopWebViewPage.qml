import QtQuick
import QtWebEngine
import QtWebChannel
import Kirt

// The outside page of the web page window, with its scripts and its channel to the app. It is a
// file of its own, loaded by address, so that the web engine is loaded only when a first page is
// shown, never with the home screen that holds the window.
WebEngineView {
    id: view

    required property DesktopWebViewHostModel host

    objectName: "webViewPage"
    url: host.address
    backgroundColor: "transparent"
    webChannel: channel
    Component.onCompleted: {
        view.userScripts.collection = [
            { name: "qwebchannel", sourceUrl: "qrc:///qtwebchannel/qwebchannel.js",
              injectionPoint: WebEngineScript.DocumentCreation, worldId: WebEngineScript.MainWorld },
            { name: "kirt", sourceCode: host.adapterScript,
              injectionPoint: WebEngineScript.DocumentCreation, worldId: WebEngineScript.MainWorld }
        ]
    }
    onUrlChanged: host.bridge.pageUrl = view.url
    onLoadingChanged: function (info) {
        if (info.status === WebEngineView.LoadSucceededStatus || info.status === WebEngineView.LoadFailedStatus)
            host.loadFinished()
    }
    onNavigationRequested: function (request) {
        if (!host.allowNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    onNewWindowRequested: function (request) {
        host.openNewWindow(request.requestedUrl)
    }

    WebChannel {
        id: channel
        Component.onCompleted: channel.registerObjects({ kirtBridge: view.host.bridge })
    }
}
