import QtQuick
import Kirt

// The large modal window that shows an outside page with its scripts, such as the feedback
// board: a title bar with a spinner while the page loads, a button that opens the page in the
// browser and a close button. The page reaches the app through `window.kirt.callHandler`. A tap
// beside the window does not close it.
UiDialogHost {
    id: root

    readonly property DesktopWebViewHostModel model: host
    readonly property size boxSize: host.boxSize(root.width, root.height)

    DesktopWebViewHostModel {
        id: host
        objectName: "webViewHostModel"
        onShownChanged: host.shown ? root.open() : root.close()
    }

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    onClosed: host.close()

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            color: Theme.dialogBarrier
            // Taps beside the window stay here.
            MouseArea { anchors.fill: parent }
        }

        Rectangle {
            id: box
            objectName: "webViewBox"
            anchors.centerIn: parent
            width: root.boxSize.width
            height: root.boxSize.height
            radius: 16
            color: Theme.card
            border.width: 1
            border.color: Theme.divider
            clip: true

            Item {
                id: titleBar
                objectName: "webViewTitleBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 50

                Text {
                    objectName: "webViewTitle"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: buttons.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: host.title
                    font: Theme.titleSmall
                    color: Theme.textPrimary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }

                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0

                    AuthSpinner {
                        objectName: "webViewSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: host.loading
                        size: 14
                    }
                    Item { width: host.loading ? 8 : 0; height: 1 }
                    UiGhostIconButton {
                        objectName: "webViewBrowserButton"
                        icon: KirtIcons.tagIcon("external_link")
                        color: Theme.textMuted
                        tooltip: Tr.t("web_view_open_in_browser", Tr.isGerman)
                        pressAction: () => host.openInBrowser()
                    }
                    UiGhostIconButton {
                        objectName: "webViewCloseButton"
                        icon: KirtIcons.tagIcon("x")
                        color: Theme.textMuted
                        pressAction: () => host.close()
                    }
                }
            }

            Rectangle {
                id: divider
                anchors.top: titleBar.bottom
                width: parent.width
                height: 1
                color: Theme.divider
            }

            Loader {
                id: pageLoader
                anchors.top: divider.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 1
                anchors.topMargin: 0
                // A new page for every opening. By address: the web engine comes with the first
                // page shown (see DesktopWebViewPage).
                active: host.shown
                Component.onCompleted: pageLoader.setSource("qrc:/qt/qml/Kirt/components/web/DesktopWebViewPage.qml", { host: host })
            }
        }
    }
}
