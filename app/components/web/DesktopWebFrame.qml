import QtQuick
import Kirt

// One outside address in a frame, without scripts, with a spinner until it has loaded. Every
// clicked link opens in the browser and the frame keeps its page; a page that cannot load shows
// the failure icon. A new address makes a new page.
Item {
    id: root

    property url address

    // Loads the shown page again.
    function reload() {
        if (viewLoader.item)
            viewLoader.item.reload()
    }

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

    // The page is loaded by address, so that the web engine comes with the first page shown and
    // never with a screen that merely holds a frame (see DesktopWebFrameView). A new address keeps
    // the page and leads it there.
    Loader {
        id: viewLoader
        anchors.fill: parent
        active: !frame.failed

        function follow() {
            const wanted = frame.address.toString().length > 0
            if (wanted && viewLoader.source.toString().length === 0)
                viewLoader.setSource("qrc:/qt/qml/Kirt/components/web/DesktopWebFrameView.qml", { frame: frame })
            else if (!wanted)
                viewLoader.source = ""
        }

        Component.onCompleted: viewLoader.follow()
    }
    Connections {
        target: frame
        function onAddressChanged() { viewLoader.follow() }
    }

    AuthSpinner {
        objectName: "webFrameSpinner"
        anchors.centerIn: parent
        visible: frame.loading && !frame.failed
        size: 18
    }
}
