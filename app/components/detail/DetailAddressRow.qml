import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The address of a link node: a property row that opens a text field below it; every change
// of the field is saved.
Column {
    id: root

    // The panel hands down its own model; alone, the view shows an empty one.
    property DetailSidebarModel model: DetailSidebarModel {}
    readonly property bool open: root.model.openEditor === "link"

    spacing: 4

    UiHoverSurface {
        objectName: "addressRow"
        width: root.width
        height: 36
        horizontalPadding: 6
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        tapAction: () => root.model.toggleEditor("link")
        Keys.onEscapePressed: (event) => { if (root.open) { root.model.closeEditor(); event.accepted = true } else event.accepted = false }

        Row {
            spacing: 8
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue102" // link
                size: 16
                color: root.model.mutedColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 104
                text: Tr.t("detail_prop_link", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.labelMedium
                color: root.model.mutedColor
            }
            Text {
                objectName: "addressValue"
                anchors.verticalCenter: parent.verticalCenter
                width: root.width - 104 - 16 - 16 - 12
                text: root.model.body.length > 0 ? root.model.body : Tr.t("detail_prop_add", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.labelMedium
                color: root.model.body.length > 0 ? root.model.textColor : root.model.mutedColor
            }
        }
    }

    TextArea {
        id: field
        objectName: "addressField"
        visible: root.open
        width: root.width
        wrapMode: TextEdit.WrapAnywhere
        placeholderText: Tr.t("create_node_link_url_hint", Tr.isGerman)
        placeholderTextColor: root.model.mutedColor
        color: root.model.textColor
        font: Theme.labelMedium
        background: Rectangle {
            radius: Theme.radiusControl
            color: root.model.cardColor
            border.width: 1
            border.color: field.activeFocus ? Theme.primaryAccent : root.model.borderColor
        }
        // The field keeps what is typed; the node only fills it when the editor opens.
        onVisibleChanged: if (visible) { text = root.model.body; cursorPosition = length; forceActiveFocus() }
        onTextChanged: if (visible && activeFocus) root.model.editAddress(text)
        Keys.onEscapePressed: root.model.closeEditor()
    }
}
