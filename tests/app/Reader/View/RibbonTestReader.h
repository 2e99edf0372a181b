#pragma once

#include "app/Reader/MarkStyle.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "app/Reader/StampChoice.h"
#include "tests/ui/QmlHarness.h"
#include "ui/RelayCommand.h"

#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace vellix::testing {

// One run of a stand-in command: the command's property name and the parameter the view passed.
struct CommandRun {
    QString Name;
    QVariant Parameter;
};

// The selected tab as the ribbon reads it.
class RibbonTestTab : public QQmlPropertyMap
{
    Q_OBJECT

public:
    explicit RibbonTestTab(QObject *parent = nullptr)
        : QQmlPropertyMap(this, parent)
    {
        insert(QStringLiteral("currentPage"), 3);
        insert(QStringLiteral("pageCount"), 12);
        insert(QStringLiteral("zoomText"), QStringLiteral("100%"));
        insert(QStringLiteral("isSinglePage"), false);
        insert(QStringLiteral("searchSummary"), QStringLiteral("2 of 7"));
    }
};

// Page-edit options as the page-tools panel binds them: every setting, the tool flags that follow the
// tool, and the three commands, which record their parameters.
class RibbonTestEditOptions : public QQmlPropertyMap
{
    Q_OBJECT

public:
    explicit RibbonTestEditOptions(QObject *parent = nullptr)
        : QQmlPropertyMap(this, parent)
    {
        for (const char *command : {"applyCommand", "numbersPresetCommand", "insertTokenCommand"}) {
            const QString name = QString::fromLatin1(command);
            auto *relay = new quorin::ui::RelayCommand(
                [this, name](const QVariant &parameter) {
                    Runs.push_back({name, parameter});
                },
                this);
            insert(name, QVariant::fromValue<QObject *>(relay));
        }
        const QVariantHash values {{QStringLiteral("scopeIndex"), 0}, {QStringLiteral("paperIndex"), 0},
            {QStringLiteral("watermarkAngleIndex"), 1}, {QStringLiteral("watermarkColorIndex"), 0},
            {QStringLiteral("rangeText"), QString()}, {QStringLiteral("numbersTemplate"), QStringLiteral("{n}")},
            {QStringLiteral("headerTemplate"), QStringLiteral("{file}")},
            {QStringLiteral("watermarkText"), QStringLiteral("DRAFT")}, {QStringLiteral("cropAuto"), true},
            {QStringLiteral("cropMargins"), false}, {QStringLiteral("keepOrientation"), true},
            {QStringLiteral("atTopLeft"), false}, {QStringLiteral("atTopCenter"), false},
            {QStringLiteral("atTopRight"), false}, {QStringLiteral("atBottomLeft"), false},
            {QStringLiteral("atBottomCenter"), true}, {QStringLiteral("atBottomRight"), false},
            {QStringLiteral("cropPadding"), 2}, {QStringLiteral("cropLeft"), 10}, {QStringLiteral("cropRight"), 10},
            {QStringLiteral("cropTop"), 10}, {QStringLiteral("cropBottom"), 10}, {QStringLiteral("paperWidth"), 210},
            {QStringLiteral("paperHeight"), 297}, {QStringLiteral("numbersStart"), 1},
            {QStringLiteral("stampFontSize"), 10}, {QStringLiteral("stampMargin"), 12},
            {QStringLiteral("watermarkFontSize"), 60}, {QStringLiteral("watermarkOpacity"), 30.0},
            {QStringLiteral("isIdle"), true}, {QStringLiteral("hasScopeText"), false},
            {QStringLiteral("showScopeChoice"), true}, {QStringLiteral("isRangeScope"), false},
            {QStringLiteral("isCustomPaper"), false}, {QStringLiteral("scopeText"), QString()},
            {QStringLiteral("selectedPagesText"), QStringLiteral("Selected pages (2)")},
            {QStringLiteral("paperNames"),
                QStringList {QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("Custom")}}};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            insert(it.key(), it.value());
        }
        SetTool(0);
    }

    // Chooses a tool and sets the flags and the title that follow it, as the real options do.
    void SetTool(int tool)
    {
        const QStringList titles {QStringLiteral("Crop"), QStringLiteral("Resize"), QStringLiteral("Page numbers"),
            QStringLiteral("Header & footer"), QStringLiteral("Watermark")};
        const int shown = tool < 0 || tool > 4 ? 0 : tool;
        insert(QStringLiteral("toolIndex"), tool);
        insert(QStringLiteral("toolTitle"), titles.at(shown));
        insert(QStringLiteral("isCropTool"), shown == 0);
        insert(QStringLiteral("isResizeTool"), shown == 1);
        insert(QStringLiteral("isNumbersTool"), shown == 2);
        insert(QStringLiteral("isHeaderTool"), shown == 3);
        insert(QStringLiteral("isPositionTool"), shown == 2 || shown == 3);
        insert(QStringLiteral("isWatermarkTool"), shown == 4);
        insert(QStringLiteral("isStampTool"), shown >= 2);
    }

    std::vector<CommandRun> Runs;

protected:
    QVariant updateValue(const QString &key, const QVariant &input) override
    {
        if (key == QLatin1String("toolIndex")) {
            SetTool(input.toInt());
        }
        return input;
    }
};

// The signatures feature as the signature menu reads it: it counts the menu's requests for the saved
// signatures.
class RibbonTestSignatures : public QQmlPropertyMap
{
    Q_OBJECT

public:
    RibbonTestSignatures(int &loads, QObject *parent)
        : QQmlPropertyMap(this, parent)
        , m_loads(loads)
    { }

    // The signature menu asks for the saved signatures each time it opens.
    Q_INVOKABLE void loadSignatures() { ++m_loads; }

private:
    int &m_loads;
};

// The commands of a feature of the reader, as the view reaches them: "printing.printCommand".
struct FeatureCommands {
    const char *Feature;
    std::vector<const char *> Commands;
};

// The reader's features that have their own commands.
inline const std::vector<FeatureCommands> &ReaderFeatures()
{
    static const std::vector<FeatureCommands> features {
        {"printing", {"printCommand", "printTabCommand", "cancelPrintCommand"}},
        {"editing",
            {"undoEditCommand", "redoEditCommand", "saveAsCommand", "saveTabAsCommand", "extractPagesCommand",
                "splitCommand", "rotatePagesRightCommand", "rotatePagesLeftCommand", "deletePagesCommand",
                "duplicatePagesCommand", "movePagesUpCommand", "movePagesDownCommand", "reversePagesCommand",
                "insertBlankPageCommand", "insertFromFileCommand", "combineFilesCommand", "insertImagesCommand",
                "replacePagesCommand", "interleaveCommand", "selectAllPagesCommand", "openEditToolCommand"}},
        {"ocr", {"recognizeTextCommand"}},
        {"redaction", {"redactTextCommand", "applyRedactionsCommand"}},
        {"versions", {"showHistoryCommand"}},
        {"navigation",
            {"zoomInCommand", "zoomOutCommand", "actualSizeCommand", "fitWidthCommand", "fitPageCommand",
                "rotateClockwiseCommand", "rotateCounterclockwiseCommand", "nextPageCommand", "previousPageCommand",
                "firstPageCommand", "lastPageCommand", "goToPageCommand", "openBookmarkCommand",
                "toggleSinglePageCommand"}},
        {"notes",
            {"editMarkCommand", "addTextDraftCommand", "cancelTextDraftCommand", "addTextHereCommand",
                "addNoteHereCommand", "showCommentsCommand", "replyToCommentCommand", "deleteCommentCommand"}},
        {"signatures",
            {"createSignatureCommand", "useSignatureCommand", "forgetSignatureCommand", "useStampCommand",
                "chooseStampPictureCommand", "showSignaturesCommand"}},
        {"forms",
            {"exportFormDataCommand", "importFormDataCommand", "clearFormCommand", "flattenCommand",
                "cancelFieldDraftCommand", "fieldPropertiesCommand", "fillSelectedFieldCommand", "resizeFieldCommand",
                "duplicateFieldCommand"}},
        {"marks",
            {"useToolCommand", "highlightCommand", "underlineCommand", "strikeOutCommand", "duplicateMarkCommand",
                "deleteMarkCommand", "toggleTextBorderCommand", "fitTextBoxCommand"}},
        {"search",
            {"searchCommand", "findNextCommand", "findPreviousCommand", "clearSearchCommand", "copyCommand",
                "selectPageCommand"}},
        {"exporting", {"newDocumentCommand", "exportAsCommand", "inspectCommand", "compareWithCommand"}},
        {"tabs",
            {"openCommand", "openRecentCommand", "closeCommand", "closeCurrentCommand", "closeAllCommand",
                "closeOthersCommand", "closeToTheRightCommand", "copyTabPathCommand", "revealTabCommand",
                "togglePinCommand", "showTabPropertiesCommand", "openInNewWindowCommand", "organizeCurrentCommand"}},
        {"panels",
            {"toggleThumbnailsCommand", "togglePropertiesCommand", "presentCommand", "showBookmarksCommand",
                "toggleRibbonCommand"}},
        {"tools",
            {"protectDocumentCommand", "removeProtectionCommand", "removeHiddenInfoCommand", "compressCommand",
                "exportImagesCommand"}},
        {"certificateSigning", {"signWithCertificateCommand"}},
        {"content", {"editContentTextCommand", "replaceContentImageCommand"}},
    };
    return features;
}

// The reader's editing feature as the ribbon binds it: the page-tools panel's options, the split choices
// and the interleave order; its commands come from ReaderFeatures.
class RibbonTestEditing : public QQmlPropertyMap
{
    Q_OBJECT

public:
    explicit RibbonTestEditing(QObject *parent = nullptr)
        : QQmlPropertyMap(this, parent)
    {
        insert(QStringLiteral("edit"), QVariant::fromValue<QObject *>(&Edit));
        insert(QStringLiteral("split"), QVariant::fromValue<QObject *>(&Split));
        Split.SetSize(2);
        insert(QStringLiteral("interleaveReverse"), false);
    }

    RibbonTestEditOptions Edit;
    lumivelle::reader::SplitChoice Split;

Q_SIGNALS:
    // Asks the view to open the page-tools panel of this tool.
    void editToolRequested(int index);
};

// The reader's navigation as the page box uses it: the typed texts are kept in order.
class RibbonTestNavigation : public QQmlPropertyMap
{
    Q_OBJECT

public:
    RibbonTestNavigation(QStringList &pageTexts, QObject *parent)
        : QQmlPropertyMap(this, parent)
        , m_pageTexts(pageTexts)
    { }

    // The page box hands the typed text to the reader.
    Q_INVOKABLE void goToPageText(const QString &text) { m_pageTexts.append(text); }

private:
    QStringList &m_pageTexts;
};

// The property at a dotted path below root ("search.matchCase"); invalid when a step is missing.
inline QVariant ReadPath(const QObject &root, const QString &path)
{
    const QObject *owner = &root;
    const QStringList steps = path.split(QLatin1Char('.'));
    for (qsizetype i = 0; i + 1 < steps.size() && owner != nullptr; ++i) {
        owner = owner->property(steps.at(i).toLatin1().constData()).value<QObject *>();
    }
    return owner == nullptr ? QVariant() : owner->property(steps.back().toLatin1().constData());
}

// A reader that has every command of its features (each one records
// its runs under the path the view names it by) and the state the ribbon binds, with a selected tab: the ribbon as it
// looks once every command is built.
class RibbonTestReader : public QQmlPropertyMap
{
    Q_OBJECT

public:
    explicit RibbonTestReader(QObject *parent = nullptr)
        : QQmlPropertyMap(this, parent)
    {
        for (const FeatureCommands &feature : ReaderFeatures()) {
            QQmlPropertyMap *map = nullptr;
            if (QByteArrayView(feature.Feature) == "editing") {
                map = &Editing;
            } else if (QByteArrayView(feature.Feature) == "navigation") {
                map = new RibbonTestNavigation(PageTexts, this);
            } else if (QByteArrayView(feature.Feature) == "signatures") {
                map = new RibbonTestSignatures(SignatureLoads, this);
            } else {
                map = new QQmlPropertyMap(this);
            }
            const QString prefix = QString::fromLatin1(feature.Feature) + QLatin1Char('.');
            for (const char *command : feature.Commands) {
                map->insert(QString::fromLatin1(command),
                    QVariant::fromValue(Recording(prefix + QString::fromLatin1(command), map)));
            }
            insert(QString::fromLatin1(feature.Feature), QVariant::fromValue<QObject *>(map));
        }
        Feature("marks")->insert(QStringLiteral("markStyle"), QVariant::fromValue<QObject *>(&Style));
        Feature("marks")->insert(QStringLiteral("tool"), 0);
        Feature("notes")->insert(QStringLiteral("isTextTool"), false);
        Feature("forms")->insert(QStringLiteral("highlightFields"), false);
        Feature("forms")->insert(QStringLiteral("isEditingFields"), false);
        Feature("search")->insert(QStringLiteral("searchText"), QString());
        Feature("search")->insert(QStringLiteral("matchCase"), false);
        insert(QStringLiteral("selectedDocument"), QVariant::fromValue<QObject *>(&Tab));
        QVariantList stamps;
        for (const lumivelle::reader::StampChoice &stamp : lumivelle::reader::StampChoice::ReadyMade()) {
            stamps.append(QVariant::fromValue(stamp));
        }
        Feature("signatures")->insert(QStringLiteral("stamps"), stamps);
        Feature("signatures")->insert(QStringLiteral("savedSignatures"), QVariantList());
        Feature("signatures")->insert(QStringLiteral("hasSavedSignatures"), false);
        insert(QStringLiteral("targetText"), QStringLiteral("Page 3"));
        insert(QStringLiteral("hasSelection"), true);
        Feature("panels")->insert(QStringLiteral("ribbonTab"), 0);
        Feature("panels")->insert(QStringLiteral("ribbonCollapsed"), false);
        insert(QStringLiteral("isBusy"), false);
        for (const char *flag : {"showThumbnails", "showProperties"}) {
            Feature("panels")->insert(QString::fromLatin1(flag), false);
        }
        Feature("content")->insert(QStringLiteral("isEditingContent"), false);
    }

    // The state and commands of one of the reader's features ("marks").
    [[nodiscard]] QQmlPropertyMap *Feature(const char *name) const
    {
        return qobject_cast<QQmlPropertyMap *>(value(QString::fromLatin1(name)).value<QObject *>());
    }

    // Takes a command away ("marks.useToolCommand"), as a reader whose operation is not
    // built has it: null.
    void Drop(const char *command)
    {
        const QString path = QString::fromLatin1(command);
        const qsizetype dot = path.indexOf(QLatin1Char('.'));
        QQmlPropertyMap *owner = dot < 0 ? this : Feature(path.left(dot).toLatin1().constData());
        owner->insert(path.mid(dot + 1), QVariant::fromValue<QObject *>(nullptr));
    }

    // The value at a dotted path: a state of the reader ("isEditingContent") or of a feature ("search.matchCase").
    [[nodiscard]] QVariant Flag(const QString &path) const { return ReadPath(*this, path); }

    [[nodiscard]] QString LastRun() const { return Runs.empty() ? QString() : Runs.back().Name; }

    // Whether path names a command of one of the reader's features ("printing.printCommand").
    [[nodiscard]] static bool IsReaderCommand(const QString &path)
    {
        const qsizetype dot = path.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            return false;
        }
        const QString feature = path.left(dot);
        const QString command = path.mid(dot + 1);
        return std::any_of(ReaderFeatures().cbegin(), ReaderFeatures().cend(), [&](const FeatureCommands &f) {
            return feature == QLatin1String(f.Feature)
                && std::any_of(f.Commands.cbegin(), f.Commands.cend(),
                    [&](const char *name) { return command == QLatin1String(name); });
        });
    }

    RibbonTestTab Tab;
    lumivelle::reader::MarkStyle Style;
    RibbonTestEditing Editing;
    std::vector<CommandRun> Runs;
    QStringList PageTexts;
    int SignatureLoads = 0;

private:
    // A stand-in command that records its runs under name.
    QObject *Recording(const QString &name, QObject *parent)
    {
        return new quorin::ui::RelayCommand(
            [this, name](const QVariant &parameter) {
                Runs.push_back({name, parameter});
            },
            parent);
    }
};

// Shows the reader's ribbon for reader at the top of a window of the given width, which a test may change
// as a user would; the window is as high as the ribbon plus room, where the ribbon's menus open.
inline void LoadRibbon(QmlHarness &view, QObject *reader, int width, int room = 0)
{
    view.Engine().rootContext()->setContextProperty(QStringLiteral("testReader"), reader);
    view.LoadText(QStringLiteral(R"(
import QtQuick
import Lumivelle.Reader

Window {
    width: %1
    height: ribbon.height + %2

    ReaderRibbon {
        id: ribbon

        width: parent.width
        viewModel: testReader
    }
})")
                      .arg(width)
                      .arg(room)
                      .toUtf8());
}

} // namespace vellix::testing
