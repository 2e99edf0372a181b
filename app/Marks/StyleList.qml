pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A row of style choices whose selection is an index of the mark style, both ways: choosing an item
// writes the index at once, and a change of the style (a selected mark's, a restored one) selects the
// item.
ListBox {
    id: root

    required property QtObject markStyle
    required property string indexName

    classes: "swatches"
    implicitHeight: contentItem.childrenRect.height + topMargin + bottomMargin
    onCurrentIndexChanged: {
        if (markStyle !== null && currentIndex >= 0 && markStyle[indexName] !== currentIndex)
            markStyle[indexName] = currentIndex
    }

    Binding {
        target: root
        property: "currentIndex"
        value: root.markStyle ? root.markStyle[root.indexName] : -1
    }
}
