import QtQuick
import Kirt

// The description of the zoom window's current parent above its children, edited in place. A
// link has none.
Column {
    id: root

    property string nodeId
    // Receives the node with its new description as a row of "nodes".
    property var changeAction: null

    readonly property ZoomDescriptionCardModel model: card

    visible: card.shown
    spacing: 0

    ZoomDescriptionCardModel {
        id: card
        objectName: "descriptionCardModel"
        nodeId: root.nodeId
    }

    UiSectionHeader {
        objectName: "descriptionHeader"
        width: root.width
        title: Tr.t("create_node_description_notes", Tr.isGerman)
        titleColor: Theme.textSecondary
    }

    RichDescriptionField {
        objectName: "zoomDescriptionField"
        width: root.width
        value: card.body
        sourceKey: card.fieldKey
        placeholder: Tr.t("desc_placeholder", Tr.isGerman)
        minLines: 2
        maxLines: 4
        fontSize: 14
        expands: false
        allowExpand: true
        startEditing: false
        framed: true
        onEdited: text => {
            const row = card.described(text);
            if (root.changeAction && row.id !== undefined)
                root.changeAction(row);
        }
    }

    Item {
        width: 1
        height: 16
    }
}
