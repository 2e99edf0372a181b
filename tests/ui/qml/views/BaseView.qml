import QtQuick

Text {
    required property QtObject viewModel
    objectName: "baseView"
    text: "base:" + viewModel.id
}
