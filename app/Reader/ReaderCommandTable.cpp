#include "app/Reader/ReaderCommandTable.h"

#include <algorithm>

namespace lumivelle::reader::ReaderCommandTable {

namespace {

constexpr CommandRow rows[] = {
    // Plain, no parameter.
    {"showCommentsCommand", CommandKind::Plain, Enabling::Always},
    {"compareWithCommand", CommandKind::Plain, Enabling::Always},
    {"toggleThumbnailsCommand", CommandKind::Plain, Enabling::Always},
    {"togglePropertiesCommand", CommandKind::Plain, Enabling::Always},
    {"findPreviousCommand", CommandKind::Plain, Enabling::Always},
    {"clearSearchCommand", CommandKind::Plain, Enabling::Always},
    {"showBookmarksCommand", CommandKind::Plain, Enabling::Always},
    {"presentCommand", CommandKind::Plain, Enabling::Always},
    {"organizeCurrentCommand", CommandKind::Plain, Enabling::Always},
    {"cancelFieldDraftCommand", CommandKind::Plain, Enabling::Always},
    {"toggleRibbonCommand", CommandKind::Plain, Enabling::Always},
    {"cancelTextDraftCommand", CommandKind::Plain, Enabling::Always},
    // Plain, with a parameter.
    {"useToolCommand", CommandKind::PlainWithParameter, Enabling::Always},
    {"useSignatureCommand", CommandKind::PlainWithParameter, Enabling::Always},
    {"useStampCommand", CommandKind::PlainWithParameter, Enabling::Always},
    {"togglePinCommand", CommandKind::PlainWithParameter, Enabling::Always},
    {"showTabPropertiesCommand", CommandKind::PlainWithParameter, Enabling::Always},
    {"openInNewWindowCommand", CommandKind::PlainWithParameter, Enabling::CanOpenInNewWindow},
    // Asynchronous, no parameter.
    {"signWithCertificateCommand", CommandKind::Async, Enabling::Always},
    {"showSignaturesCommand", CommandKind::Async, Enabling::Always},
    {"editContentTextCommand", CommandKind::Async, Enabling::ContentTextSelected},
    {"replaceContentImageCommand", CommandKind::Async, Enabling::ContentImageSelected},
    {"inspectCommand", CommandKind::Async, Enabling::Always},
    {"newDocumentCommand", CommandKind::Async, Enabling::Always},
    {"openCommand", CommandKind::Async, Enabling::Always},
    {"closeCurrentCommand", CommandKind::Async, Enabling::Always},
    {"searchCommand", CommandKind::Async, Enabling::Always},
    {"findNextCommand", CommandKind::Async, Enabling::Always},
    {"copyCommand", CommandKind::Async, Enabling::Always},
    {"selectPageCommand", CommandKind::Async, Enabling::Always},
    {"fieldPropertiesCommand", CommandKind::Async, Enabling::FieldSelected},
    {"fillSelectedFieldCommand", CommandKind::Async, Enabling::FieldSelected},
    {"resizeFieldCommand", CommandKind::Async, Enabling::FieldSelected},
    {"duplicateFieldCommand", CommandKind::Async, Enabling::FieldSelected},
    {"exportFormDataCommand", CommandKind::Async, Enabling::HasForm},
    {"importFormDataCommand", CommandKind::Async, Enabling::HasForm},
    {"clearFormCommand", CommandKind::Async, Enabling::HasForm},
    {"flattenCommand", CommandKind::Async, Enabling::HasSelection},
    {"toggleTextBorderCommand", CommandKind::Async, Enabling::Always},
    {"fitTextBoxCommand", CommandKind::Async, Enabling::Always},
    {"duplicateMarkCommand", CommandKind::Async, Enabling::Always},
    {"deleteMarkCommand", CommandKind::Async, Enabling::SomethingSelected},
    {"editMarkCommand", CommandKind::Async, Enabling::MarkTextEditable},
    {"highlightCommand", CommandKind::Async, Enabling::Always},
    {"underlineCommand", CommandKind::Async, Enabling::Always},
    {"strikeOutCommand", CommandKind::Async, Enabling::Always},
    {"removeHiddenInfoCommand", CommandKind::Async, Enabling::CanUseTools},
    {"createSignatureCommand", CommandKind::Async, Enabling::Always},
    {"chooseStampPictureCommand", CommandKind::Async, Enabling::Always},
    {"closeAllCommand", CommandKind::Async, Enabling::Always},
    {"addTextDraftCommand", CommandKind::Async, Enabling::TextDraftReady},
    {"addTextHereCommand", CommandKind::Async, Enabling::Always},
    {"addNoteHereCommand", CommandKind::Async, Enabling::Always},
    {"protectDocumentCommand", CommandKind::Async, Enabling::CanUseTools},
    {"removeProtectionCommand", CommandKind::Async, Enabling::CanUseTools},
    {"compressCommand", CommandKind::Async, Enabling::CanUseTools},
    {"exportImagesCommand", CommandKind::Async, Enabling::CanUseTools},
    // Asynchronous, with a parameter.
    {"replyToCommentCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"deleteCommentCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"exportAsCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"closeCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"openRecentCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"forgetSignatureCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"closeOthersCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"closeToTheRightCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"copyTabPathCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"revealTabCommand", CommandKind::AsyncWithParameter, Enabling::Always},
};

} // namespace

std::span<const CommandRow> Rows()
{
    return rows;
}

std::optional<CommandRow> Find(std::string_view name)
{
    const auto *row = std::find_if(
        std::begin(rows), std::end(rows), [name](const CommandRow &candidate) { return name == candidate.Name; });
    return row == std::end(rows) ? std::nullopt : std::optional(*row);
}

} // namespace lumivelle::reader::ReaderCommandTable
