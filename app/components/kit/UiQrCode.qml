import QtQuick
import Kirt

// The QR code of a text on a white card with an 8 px quiet zone. An empty text, or one too long
// for any QR version, leaves the card white.
Rectangle {
    id: root

    property string text
    property real side: 180

    implicitWidth: root.side
    implicitHeight: root.side
    radius: 8
    // A scanner needs the code on white in every theme.
    color: "#FFFFFF"

    UiQrCodePainter {
        objectName: "qrPainter"
        x: 8
        y: 8
        width: root.side - 16
        height: root.side - 16
        text: root.text
    }
}
