import QtQuick

// The user's picture painted into its circle, cropped to a square from its middle: the form for
// renderers that draw no shader effects (the raster renderer), where the mask would show nothing.
Canvas {
    id: root

    // The picture's address and its own size, as the loaded image reports them.
    property url source
    property size pictureSize

    onSourceChanged: {
        if (root.source.toString().length > 0)
            root.loadImage(root.source);
        root.requestPaint();
    }
    onImageLoaded: root.requestPaint()
    onPaint: {
        const context = root.getContext("2d");
        context.reset();
        if (root.source.toString().length === 0 || !root.isImageLoaded(root.source))
            return;
        const side = Math.min(root.pictureSize.width, root.pictureSize.height);
        if (side <= 0)
            return;
        context.beginPath();
        context.arc(root.width / 2, root.height / 2, Math.min(root.width, root.height) / 2, 0, 2 * Math.PI);
        context.closePath();
        context.clip();
        context.drawImage(root.source, (root.pictureSize.width - side) / 2, (root.pictureSize.height - side) / 2,
                          side, side, 0, 0, root.width, root.height);
    }
}
