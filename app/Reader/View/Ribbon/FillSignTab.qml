pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.ReaderKit
import Lumivelle.Signatures

// The Fill & Sign tab `FillTab`: typing on the page, hand and certificate signatures, filling a form and
// moving its data, designing form fields, and finishing. Every group needs a selected tab.
RibbonTab {
    id: root

    required property QtObject reader
    readonly property bool hasSelection: reader ? reader.hasSelection ?? false : false

    objectName: "FillTab"

    RibbonGroup {
        objectName: "fill.sign"
        titleKey: "pdf.ribbon.group.sign"
        enabled: root.hasSelection

        Toggle { objectName: "fill.textbox"; large: true; tag: "Text"; labelKey: "pdf.fill.textbox"; tipKey: "pdf.fill.textbox.tip"; iconKey: "Icon.TextBox" }
        SignatureMenu {
            reader: root.reader
        }
        Command { objectName: "fill.certificate"; large: true; commandName: "certificateSigning.signWithCertificateCommand"; labelKey: "pdf.cert.button"; tipKey: "pdf.cert.tip"; iconKey: "Icon.Certificate" }
        RibbonColumn {
            Command { objectName: "fill.signatures"; commandName: "signatures.showSignaturesCommand"; labelKey: "pdf.sigs.title"; tipKey: "pdf.sigs.tip"; iconKey: "Icon.ShieldCheck" }
        }
    }
    RibbonGroup {
        objectName: "fill.form"
        titleKey: "pdf.ribbon.group.form"
        enabled: root.hasSelection

        Toggle { objectName: "fill.showFields"; large: true; flagName: "forms.highlightFields"; labelKey: "pdf.form.highlight"; tipKey: "pdf.form.highlight.tip"; iconKey: "Icon.TextBox" }
        RibbonColumn {
            Command { objectName: "fill.import"; commandName: "forms.importFormDataCommand"; labelKey: "pdf.form.import"; tipKey: "pdf.form.import.tip"; iconKey: "Icon.Import" }
            Command { objectName: "fill.export"; commandName: "forms.exportFormDataCommand"; labelKey: "pdf.form.export"; tipKey: "pdf.form.export.tip"; iconKey: "Icon.Download" }
            Command { objectName: "fill.clear"; commandName: "forms.clearFormCommand"; labelKey: "pdf.form.clear"; tipKey: "pdf.form.clear.tip"; iconKey: "Icon.Refresh" }
        }
    }
    RibbonGroup {
        objectName: "fill.design"
        titleKey: "pdf.ribbon.group.design"
        enabled: root.hasSelection

        Toggle { objectName: "fill.editFields"; large: true; flagName: "forms.isEditingFields"; labelKey: "pdf.field.edit"; tipKey: "pdf.field.edit.tip"; iconKey: "Icon.Edit" }
        RibbonColumn {
            Toggle { objectName: "fill.fieldText"; tag: "FieldText"; labelKey: "pdf.field.tool.text"; tipKey: "pdf.field.tool.text.tip"; iconKey: "Icon.TextBox" }
            Toggle { objectName: "fill.fieldCheck"; tag: "FieldCheck"; labelKey: "pdf.field.tool.check"; tipKey: "pdf.field.tool.check.tip"; iconKey: "Icon.CheckCircle" }
            Toggle { objectName: "fill.fieldRadio"; tag: "FieldRadio"; labelKey: "pdf.field.tool.radio"; tipKey: "pdf.field.tool.radio.tip"; iconKey: "Icon.Circle" }
        }
        RibbonColumn {
            Toggle { objectName: "fill.fieldCombo"; tag: "FieldCombo"; labelKey: "pdf.field.tool.combo"; tipKey: "pdf.field.tool.combo.tip"; iconKey: "Icon.ChevronDown" }
            Toggle { objectName: "fill.fieldList"; tag: "FieldList"; labelKey: "pdf.field.tool.list"; tipKey: "pdf.field.tool.list.tip"; iconKey: "Icon.Sort" }
            Toggle { objectName: "fill.fieldSignature"; tag: "FieldSignature"; labelKey: "pdf.field.tool.signature"; tipKey: "pdf.field.tool.signature.tip"; iconKey: "Icon.Signature" }
        }
        RibbonColumn {
            Command { objectName: "fill.fieldProperties"; commandName: "forms.fieldPropertiesCommand"; labelKey: "pdf.field.properties"; tipKey: "pdf.field.properties.tip"; iconKey: "Icon.Settings" }
            Command { objectName: "fill.deleteField"; commandName: "marks.deleteMarkCommand"; labelKey: "pdf.field.delete"; tipKey: "pdf.field.delete.tip"; iconKey: "Icon.Delete" }
        }
    }
    RibbonGroup {
        objectName: "fill.finish"
        titleKey: "pdf.ribbon.group.finish"
        enabled: root.hasSelection

        Command { objectName: "fill.flatten"; large: true; commandName: "forms.flattenCommand"; labelKey: "pdf.form.flatten"; tipKey: "pdf.form.flatten.tip"; iconKey: "Icon.Stamp" }
        RibbonColumn {
            Command { objectName: "fill.undo"; commandName: "editing.undoEditCommand"; labelKey: "pdf.org.undo"; tipKey: "pdf.reader.undo.tip"; iconKey: "Icon.Undo" }
            Command { objectName: "fill.saveAs"; commandName: "editing.saveAsCommand"; labelKey: "pdf.reader.saveAs"; tipKey: "pdf.reader.saveAs.tip"; iconKey: "Icon.Save" }
        }
    }

    component Command: CommandButton {
        reader: root.reader
    }

    component Toggle: RibbonToggle {
        reader: root.reader
    }
}
