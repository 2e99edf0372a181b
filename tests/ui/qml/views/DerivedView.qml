import QtQuick

Text {
    required property QtObject viewModel
    objectName: "derivedView"
    text: "derived:" + viewModel.id
}
