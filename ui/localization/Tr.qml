pragma Singleton

import QtQuick
import Quorin.Localization

// The one way views show text: Tr.t("common.ok"). Each function reads TrBridge.revision first, so the
// calling binding depends on it and shows the new language as soon as it changes.
QtObject {
    id: root

    readonly property bool isRightToLeft: TrBridge.isRightToLeft

    function t(key) {
        return TrBridge.revision >= 0 ? TrBridge.text(key) : "";
    }

    function format(key, args) {
        return TrBridge.revision >= 0 ? TrBridge.format(key, args) : "";
    }

    function plural(key, count, args) {
        return TrBridge.revision >= 0 ? TrBridge.plural(key, count, args ?? []) : "";
    }
}
