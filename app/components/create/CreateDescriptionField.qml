import QtQuick
import Kirt

// The description of a new node: the rich description editor, at least four lines of 13-point
// text, with its larger view. Every change goes to `changeAction`; the form keeps the text.
RichDescriptionField {
    id: root

    property var changeAction: null

    objectName: "descriptionField"
    minLines: 4
    fontSize: 13
    allowExpand: true
    framed: true
    onEdited: text => { if (root.changeAction) root.changeAction(text) }
}
