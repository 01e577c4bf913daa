import QtQuick
import QtWebEngine
import QtWebChannel
import Kirt

// The outside page of the web page window, with its scripts and its channel to the app. It is a
// file of its own, loaded by address, so that the web engine is loaded only when a first page is
// shown, never with the home screen that holds the window. The window gives its model as the
// page is made; without one the page stays blank and goes nowhere.
WebEngineView {
    id: view

    property DesktopWebViewHostModel host

    objectName: "webViewPage"
    url: view.host ? view.host.address : ""
    backgroundColor: "transparent"
    webChannel: channel
    Component.onCompleted: {
        if (!view.host)
            return
        view.userScripts.collection = [
            { name: "qwebchannel", sourceUrl: "qrc:///qtwebchannel/qwebchannel.js",
              injectionPoint: WebEngineScript.DocumentCreation, worldId: WebEngineScript.MainWorld },
            { name: "kirt", sourceCode: view.host.adapterScript,
              injectionPoint: WebEngineScript.DocumentCreation, worldId: WebEngineScript.MainWorld }
        ]
    }
    onUrlChanged: if (view.host) view.host.bridge.pageUrl = view.url
    onLoadingChanged: function (info) {
        if (view.host && (info.status === WebEngineView.LoadSucceededStatus || info.status === WebEngineView.LoadFailedStatus))
            view.host.loadFinished()
    }
    onNavigationRequested: function (request) {
        if (!view.host || !view.host.allowNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    onNewWindowRequested: function (request) {
        if (view.host)
            view.host.openNewWindow(request.requestedUrl)
    }

    WebChannel {
        id: channel
        Component.onCompleted: if (view.host) channel.registerObjects({ kirtBridge: view.host.bridge })
    }
}
