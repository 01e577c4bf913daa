import QtQuick
import Kirt

// The right-hand panel of the zoom window in which a child of the current parent is made
// without leaving the window: the create form, filling the panel, its footer at the bottom.
Item {
    id: root

    property string parentId
    // "" starts the form as a task, "link" as a link.
    property string createKind
    property color dividerColor: Theme.divider
    // Receives the new node as a row of "nodes".
    property var createdAction: null
    property var cancelAction: null

    readonly property CreateNodeForm form: createForm

    implicitWidth: 440
    implicitHeight: 600

    UiShadow {
        anchors.fill: panel
        color: Theme.overlayShadow.color
        offsetX: Theme.overlayShadow.offsetX
        offsetY: Theme.overlayShadow.offsetY
        blur: Theme.overlayShadow.blur
    }

    Rectangle {
        id: panel
        objectName: "creatorPanel"
        anchors.fill: parent
        color: Theme.isDarkMode ? "#101415" : "white"
        clip: true

        CreateNodeForm {
            id: createForm
            objectName: "creatorForm"
            anchors.fill: parent
            anchors.leftMargin: 1
            embedded: true
            parentId: root.parentId
            fixedFacet: root.createKind
            createAction: row => { if (root.createdAction) root.createdAction(row); }
            closeAction: () => { if (root.cancelAction) root.cancelAction(); }
        }

        Rectangle {
            objectName: "creatorDivider"
            width: 1
            height: parent.height
            color: root.dividerColor
        }
    }
}
