import QtQuick
import Kirt

// A read-only text in the app's inline Markdown: headings, bold, italic, underline,
// strike-through, inline code, links, bullet, numbered and quote lines. Links open in the
// system's browser or mail program.
Column {
    id: root

    property string text
    property real baseSize: 14

    clip: true

    FormattedTextModel {
        id: formatted
        text: root.text
        baseSize: root.baseSize
    }

    Repeater {
        model: formatted.lines

        delegate: Item {
            id: line

            required property var modelData
            required property int index
            readonly property bool listed: line.modelData.kind === "bullet" || line.modelData.kind === "number"
            readonly property bool quoted: line.modelData.kind === "quote"
            readonly property real inset: line.listed ? 18 : line.quoted ? 10 : 0

            objectName: "formattedLine_" + line.index
            width: root.width
            height: line.modelData.kind === "gap" ? line.modelData.height : block.height + 2

            Text {
                objectName: "formattedMarker"
                visible: line.listed
                width: 18
                // On the first line of the text, whatever the two line heights make of it.
                anchors.baseline: block.baseline
                text: line.modelData.marker || ""
                font: Theme.styled(Theme.bodyMedium, { weight: 400, letterSpacing: 0, scale: line.modelData.markerScale || 1 })
                color: Theme.primaryAccent
            }
            Rectangle {
                objectName: "formattedQuoteBar"
                visible: line.quoted
                width: 2
                height: block.height
                color: Theme.alpha(Theme.primaryAccent, 0.5)
            }
            Text {
                id: block
                objectName: "formattedBlock"
                visible: line.modelData.kind !== "gap"
                x: line.inset
                width: root.width - line.inset
                text: line.modelData.html || ""
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.bodyMedium, { weight: line.modelData.weight || 400, letterSpacing: 0,
                                                       scale: line.modelData.scale || 1 })
                lineHeightMode: Text.FixedHeight
                lineHeight: line.modelData.lineHeight || 1
                color: Theme.textPrimary
                onLinkActivated: link => formatted.openLink(link)

                HoverHandler {
                    cursorShape: block.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
        }
    }
}
