import QtQuick
import Quorin.Themes

Text {
    required property QtObject viewModel
    objectName: "baseView"
    text: "base:" + viewModel.id
    color: Theme.tokens["Quorin.TextPrimaryBrush"]
}
