/*
 * Holds the state of the OCR dialog, from finding Tesseract to the finished result. Refresh is the
 * hub: it looks up the program, rebuilds the language list from it and then the filtered view,
 * carrying the ticks over. Problem is worked out from the current state whenever it is read, so
 * changes that affect it end in RaiseProblem, which also updates the recognise command.
 * RecognizeAsync saves the choices, calls the recognise function it was given and stores the
 * result before it asks the dialog to close. The asynchronous methods test a guarded pointer to
 * the model after waiting, because the dialog may be gone by then.
 */
#include "app/Ocr/OcrViewModel.h"

#include "app/Ocr/OcrLanguageOption.h"
#include "app/Ocr/OcrStore.h"
#include "engine/PdfException.h"
#include "engine/PdfPageRange.h"
#include "engine/ocr/TesseractOcr.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/services/IDialogService.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::ocr::OcrOptions;
using quorin::pdfengine::ocr::OcrRunRequest;
using quorin::pdfengine::ocr::OcrRunResult;
namespace TesseractOcr = quorin::pdfengine::ocr::TesseractOcr;

// The failures a run, a save or a copy reports to the user: the engine's (Tesseract failed or could not
// start), the worker's and the file system's (both IOException) and refused access. Anything else is our
// own fault and goes on to the safety net.
std::optional<QString> ReportedMessage(const std::exception_ptr &failure)
{
    // Rethrowing is the way to learn the type behind an exception_ptr, which must not be null
    // here. An empty return tells the caller to throw the failure on; a cancelled run also ends
    // there, so RecognizeAsync picks that case out first.
    try {
        std::rethrow_exception(failure);
    } catch (const quorin::pdfengine::PdfException &error) {
        return error.Message();
    } catch (const quorin::core::IOException &error) {
        return error.Message();
    } catch (const quorin::core::UnauthorizedAccessException &error) {
        return error.Message();
    } catch (...) {
        return std::nullopt;
    }
}

// The folder the program lives in is the folder the user chose: Locate also searches the usual places,
// which must not make a folder without Tesseract look right.
bool HoldsProgram(const QString &folder, const QString &program)
{
    // Both sides are made absolute and cleaned, so "/opt/tess/" matches the program
    // "/opt/tess/tesseract", while "/usr/bin/tesseract" found by the wider search does not. A
    // program in a subfolder does not match either.
    return QDir::cleanPath(QFileInfo(program).absolutePath()) == QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

OcrViewModel::OcrViewModel(OcrStore &store, quorin::ui::services::IDialogService &dialogs, int pageCount,
    int currentPage, RecognizeFunction recognize, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_pageCount(pageCount)
    , m_currentPage(currentPage)
    , m_recognize(std::move(recognize))
    , m_settings(store.Load())
    , m_checkAgainCommand(new quorin::ui::RelayCommand([this] { CheckAgain(); }, this))
    , m_chooseCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return ChooseTesseractAsync(); }, this))
    , m_addLanguageCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return AddLanguageAsync(); }, this))
    , m_recognizeCommand(new quorin::ui::AsyncRelayCommand(
          [this](std::stop_token) { return RecognizeAsync(); }, [this] { return !m_isRunning && !HasProblem(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Cancel(); }, this))
{
    const auto saved = std::find(Resolutions.begin(), Resolutions.end(), m_settings.Dpi);
    // A saved resolution that is not on offer, such as 250, selects entry 1. The saved number
    // itself stays in m_settings until RecognizeAsync overwrites it from the index.
    m_resolutionIndex = saved == Resolutions.end() ? 1 : int(saved - Resolutions.begin());
    // Needs the loaded settings and the commands: it ends in RaiseProblem, which uses
    // m_recognizeCommand.
    Refresh();
    // The problem and engine texts are looked up at each read; a new language must be read again.
    connect(&Localizer::Current(), &Localizer::TextsChanged, this, [this] {
        Q_EMIT ExecutableChanged();
        RaiseProblem();
    });
}

OcrViewModel::~OcrViewModel()
{
    // The run works on its own copies and would otherwise go on to its end for nobody. This asks
    // it to stop and does not wait for it.
    if (m_stop) {
        m_stop->request_stop();
    }
}

QList<QObject *> OcrViewModel::LanguagesList() const
{
    return {m_languages.begin(), m_languages.end()};
}

QList<QObject *> OcrViewModel::VisibleLanguagesList() const
{
    return {m_visible.begin(), m_visible.end()};
}

QString OcrViewModel::InstallPage()
{
    return QStringLiteral("https://tesseract-ocr.github.io/tessdoc/Installation.html");
}

void OcrViewModel::SetLanguageFilter(const QString &value)
{
    if (m_languageFilter != value) {
        m_languageFilter = value;
        Filter();
        Q_EMIT LanguageFilterChanged();
    }
}

QString OcrViewModel::EngineText() const
{
    if (!m_executable) {
        return {};
    }
    const QString folder = QFileInfo(*m_executable).path();
    // A program given by its bare name, such as "tesseract", has the path ".", which would tell
    // the user nothing, so the name itself is shown.
    return Localizer::Current().Format(
        QStringLiteral("pdf.ocr.engine"), {folder.isEmpty() || folder == u'.' ? *m_executable : folder});
}

void OcrViewModel::SetExecutable(std::optional<QString> value)
{
    if (m_executable != value) {
        m_executable = std::move(value);
        Q_EMIT ExecutableChanged();
        Q_EMIT ShowOptionsChanged();
        RaiseProblem();
    }
}

void OcrViewModel::SetScopeIndex(int value)
{
    if (m_scopeIndex != value) {
        m_scopeIndex = value;
        Q_EMIT ScopeIndexChanged();
        // The range text counts in Problem for the range scope alone, so changing the scope can
        // make a problem appear or vanish.
        RaiseProblem();
    }
}

void OcrViewModel::SetRangeText(const QString &value)
{
    if (m_rangeText != value) {
        m_rangeText = value;
        Q_EMIT RangeTextChanged();
        RaiseProblem();
    }
}

void OcrViewModel::SetResolutionIndex(int value)
{
    if (m_resolutionIndex != value) {
        m_resolutionIndex = value;
        // No RaiseProblem here or in SetIncludePagesWithText: Problem looks at neither value.
        Q_EMIT ResolutionIndexChanged();
    }
}

void OcrViewModel::SetIncludePagesWithText(bool value)
{
    if (m_includePagesWithText != value) {
        m_includePagesWithText = value;
        Q_EMIT IncludePagesWithTextChanged();
    }
}

void OcrViewModel::SetIsRunning(bool value)
{
    if (m_isRunning != value) {
        m_isRunning = value;
        Q_EMIT IsRunningChanged();
        Q_EMIT ShowOptionsChanged();
        // The recognise command's condition reads m_isRunning, so it has to be asked again at the
        // start and the end of a run.
        RaiseProblem();
    }
}

void OcrViewModel::SetProgress(int finished, int total)
{
    // 3 of 12 pages give 0.25. An empty run counts as complete, which also avoids 0/0: the NaN
    // would never equal itself, and the comparison below would signal a change at each call.
    const double progress = total == 0 ? 1.0 : double(finished) / total;
    if (m_progress != progress) {
        m_progress = progress;
        Q_EMIT ProgressChanged();
    }
    const QString text = Localizer::Current().Format(QStringLiteral("pdf.ocr.progress"), {finished, total});
    // Compared apart from the fraction, since 0 of 5 and 0 of 10 are the same fraction but
    // different texts.
    if (m_progressText != text) {
        m_progressText = text;
        Q_EMIT ProgressTextChanged();
    }
}

void OcrViewModel::SetError(const QString &value)
{
    if (m_error != value) {
        m_error = value;
        Q_EMIT ErrorChanged();
    }
}

void OcrViewModel::RaiseProblem()
{
    Q_EMIT ProblemChanged();
    m_recognizeCommand->RaiseCanExecuteChanged();
}

QStringList OcrViewModel::SelectedLanguages() const
{
    QStringList codes;
    for (const OcrLanguageOption *option : m_languages) {
        if (option->IsSelected()) {
            codes.append(option->Code());
        }
    }
    return codes;
}

QString OcrViewModel::Problem() const
{
    const Localizer &texts = Localizer::Current();
    // The order is the order in which the user can put things right, and the first obstacle found
    // is the one shown. An empty text means there is none.
    if (!m_executable) {
        return texts.Get(QStringLiteral("pdf.ocr.missing.short"));
    }
    if (m_languages.empty()) {
        return texts.Get(QStringLiteral("pdf.ocr.noLanguages"));
    }
    if (SelectedLanguages().isEmpty()) {
        return texts.Get(QStringLiteral("pdf.ocr.chooseLanguage"));
    }
    // Filled by the parser and dropped; the check needs its verdict alone. Pages parses the text
    // again for the run.
    std::vector<int> pages;
    if (IsRange() && !quorin::pdfengine::PdfPageRange::TryParse(m_rangeText, m_pageCount, pages)) {
        return texts.Format(QStringLiteral("pdf.edit.rangeInvalid"), {m_pageCount});
    }
    return {};
}

std::vector<int> OcrViewModel::Pages() const
{
    if (m_scopeIndex == 1) {
        // The request counts pages from zero: current page 5 becomes 4.
        return {m_currentPage - 1};
    }
    std::vector<int> pages;
    if (IsRange() && quorin::pdfengine::PdfPageRange::TryParse(m_rangeText, m_pageCount, pages)) {
        return pages;
    }
    // Whole document, 0 to m_pageCount - 1. The lower bound matters because a negative count
    // turned into size_t would ask for an enormous vector.
    pages.resize(std::size_t(std::max(m_pageCount, 0)));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i] = int(i);
    }
    return pages;
}

QStringList OcrViewModel::WantedLanguages() const
{
    // While there is a list, its ticks count; before the first one is built, or after
    // DropLanguages, the saved choice does. If that leaves nothing, the interface language
    // decides.
    const QStringList wanted = m_languages.empty() ? m_settings.Languages.value_or(QStringList()) : SelectedLanguages();
    if (!wanted.isEmpty()) {
        return wanted;
    }
    const std::optional<QString> code = OcrLanguageOption::CodeForCulture(Localizer::Current().CultureName());
    if (!code) {
        return {};
    }
    const QString english = QStringLiteral("eng");
    // A German interface gives "eng" and "deu", an English one "eng" once. These are wishes:
    // BuildLanguages ticks those with a model and passes over the rest.
    return *code == english ? QStringList {english} : QStringList {english, *code};
}

std::vector<OcrLanguageOption *> OcrViewModel::BuildLanguages(const QStringList &wanted)
{
    std::vector<OcrLanguageOption *> options;
    for (const QString &code : TesseractOcr::AvailableLanguages(m_executable, m_store.ModelFolder())) {
        auto *option = new OcrLanguageOption(code, OcrLanguageOption::NameOf(code), this);
        option->SetIsSelected(wanted.contains(code));
        // Subscribed after the first tick, so building the list raises nothing.
        connect(option, &OcrLanguageOption::IsSelectedChanged, this, &OcrViewModel::RaiseProblem);
        options.push_back(option);
    }
    QCollator collator(Localizer::Current().FormatCulture());
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Ticked languages come first, then names in the order of the user's culture; equal names keep
    // the order they were listed in. Sorting happens when the list is built, so ticking an option
    // later does not make it jump.
    std::stable_sort(
        options.begin(), options.end(), [&collator](const OcrLanguageOption *a, const OcrLanguageOption *b) {
            if (a->IsSelected() != b->IsSelected()) {
                return a->IsSelected();
            }
            return collator.compare(a->Name(), b->Name()) < 0;
        });
    return options;
}

void OcrViewModel::DropLanguages()
{
    // The list may still show the old options until it reads the new ones.
    for (OcrLanguageOption *option : m_languages) {
        // Cut off first, so that a late change to an option on its way out raises nothing for the
        // new list.
        disconnect(option, nullptr, this, nullptr);
        option->deleteLater();
    }
    m_languages.clear();
}

void OcrViewModel::Refresh()
{
    // The program comes first because BuildLanguages asks for the languages that belong to it.
    SetExecutable(OcrStore::Locate(m_settings));
    // Read before DropLanguages: once the list is empty, WantedLanguages would return the saved
    // choice and the current ticks would be lost.
    const QStringList wanted = WantedLanguages();
    DropLanguages();
    m_languages = BuildLanguages(wanted);
    Q_EMIT LanguagesChanged();
    // Until this runs, m_visible still points to the old options; they are alive because
    // DropLanguages deletes them later, not at once.
    Filter();
    RaiseProblem();
}

void OcrViewModel::Filter()
{
    const QString search = m_languageFilter.trimmed();
    const QLocale culture = Localizer::Current().FormatCulture();
    m_visible.clear();
    for (OcrLanguageOption *option : m_languages) {
        // A ticked language stays visible whatever is searched for, so a choice cannot hide behind
        // the filter. Otherwise the name or the code may match: both "GER" and "deu" find German.
        if (option->IsSelected() || search.isEmpty()
            || culture.toLower(option->Name()).contains(culture.toLower(search))
            || option->Code().contains(search, Qt::CaseInsensitive)) {
            m_visible.push_back(option);
        }
    }
    Q_EMIT VisibleLanguagesChanged();
    Q_EMIT LanguagesChanged();
}

void OcrViewModel::CheckAgain()
{
    Refresh();
    SetError(m_executable ? QString() : Localizer::Current().Get(QStringLiteral("pdf.ocr.stillMissing")));
}

QCoro::Task<> OcrViewModel::SaveSettingsAsync()
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await m_store.SaveAsync(m_settings);
    } catch (...) {
        failure = std::current_exception();
    }
    // When the model is gone there is no dialog left to show the failure, so it is dropped.
    if (!failure || !self) {
        co_return;
    }
    const std::optional<QString> message = ReportedMessage(failure);
    if (!message) {
        std::rethrow_exception(failure);
    }
    // A failure the user can be told about ends as the error text and the task completes normally,
    // so callers carry on after a save that did not work.
    SetError(*message);
}

QCoro::Task<> OcrViewModel::ChooseTesseractAsync()
{
    QPointer self(this);
    const std::optional<QString> folder
        = co_await m_dialogs.OpenFolderAsync(Localizer::Current().Get(QStringLiteral("pdf.ocr.chooseFolder")));
    if (!self || !folder) {
        co_return;
    }
    const std::optional<QString> program = TesseractOcr::Locate(*folder);
    if (!program || !HoldsProgram(*folder, *program)) {
        SetError(Localizer::Current().Get(QStringLiteral("pdf.ocr.notInFolder")));
        co_return;
    }
    // Cleared before saving, so that a message from a failed save stays on show; Refresh does not
    // touch it.
    SetError(QString());
    m_settings.TesseractPath = *folder;
    co_await SaveSettingsAsync();
    if (self) {
        Refresh();
    }
}

QCoro::Task<> OcrViewModel::AddLanguageAsync()
{
    QPointer self(this);
    const QStringList files
        = co_await m_dialogs.OpenFilesAsync(Localizer::Current().Get(QStringLiteral("pdf.ocr.addLanguage")), true,
            std::vector<quorin::ui::services::FileFilter> {
                {QStringLiteral("Tesseract"), {QStringLiteral("*.traineddata")}}});
    if (!self || files.isEmpty()) {
        co_return;
    }
    // Taken once, before files are copied, as the base to which the loop adds.
    const QStringList ticked = SelectedLanguages();
    const QString modelFolder = m_store.ModelFolder();
    QStringList added;
    std::exception_ptr failure;
    for (const QString &file : files) {
        try {
            // Runs on a pool thread, so the lambda has its own copies of both paths and does not
            // reach into the model.
            added.append(co_await quorin::core::RunOnPool(
                [file, modelFolder] { return TesseractOcr::AddLanguageFile(file, modelFolder); }));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        // The first failure ends the loop, but what came before it is kept: if the second of three
        // files fails, the first language is added and the third file is not tried.
        if (failure) {
            break;
        }
        QStringList languages = ticked + added;
        languages.removeDuplicates();
        // Changes the settings in memory; they reach the file with the next save. With "eng"
        // ticked and "deu" and "eng" added, the list is "eng", "deu".
        m_settings.Languages = languages;
    }
    SetError(QString());
    std::optional<QString> message;
    if (failure) {
        message = ReportedMessage(failure);
        SetError(message.value_or(QString()));
    }
    // Built afresh from the settings: the ticks before plus every language added.
    DropLanguages();
    // Because the list was emptied just before, WantedLanguages now takes m_settings.Languages.
    // With the old list still there it would read the old ticks and miss the languages just added.
    Refresh();
    // Thrown on last, so the dialog shows a fresh list even after an unexpected failure.
    if (failure && !message) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> OcrViewModel::RecognizeAsync()
{
    if (!m_executable) {
        co_return;
    }
    QPointer self(this);
    // Copied because m_executable can change while the save below is awaited.
    const QString program = *m_executable;
    m_settings.Languages = SelectedLanguages();
    // The index is set from outside and may be out of range; -1, for example, becomes 0, where
    // at() would throw.
    m_settings.Dpi = Resolutions.at(std::size_t(std::clamp(m_resolutionIndex, 0, int(Resolutions.size()) - 1)));
    // Saved before the run, so the choices are remembered even when it fails or is stopped.
    co_await SaveSettingsAsync();
    if (!self) {
        co_return;
    }
    const OcrRunRequest request(
        Pages(), OcrOptions(*m_settings.Languages, m_settings.Dpi, PageSegmentation), m_includePagesWithText);
    const int total = int(request.Pages.size());
    SetError(QString());
    SetProgress(0, total);
    SetIsRunning(true);
    // A new source for each run, since one that was asked to stop stays that way. While it exists,
    // Cancel stops the run; once it is reset, Cancel closes the dialog.
    m_stop.emplace();
    const std::stop_token stop = m_stop->get_token();
    // A copy: the model may be gone before the run ends.
    const RecognizeFunction recognize = m_recognize;
    std::optional<OcrRunResult> result;
    std::exception_ptr failure;
    try {
        result = co_await recognize(
            request, program, m_store.ModelFolder(),
            [self, total](int finished) {
                if (self) {
                    self->SetProgress(finished, total);
                }
            },
            stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    m_stop.reset();
    SetIsRunning(false);
    if (result) {
        // Stored before the dialog is asked to close, because OcrController reads the result once
        // the window has gone.
        m_result = std::move(result);
        Q_EMIT closeRequested();
        co_return;
    }
    try {
        // There is a failure to throw at this point: the wait either gave a result, handled above,
        // or ended in the catch block.
        std::rethrow_exception(failure);
    } catch (const quorin::core::OperationCanceledException &) {
        co_return; // the user stopped it: nothing to say
    } catch (...) {
        const std::optional<QString> message = ReportedMessage(failure);
        if (!message) {
            throw;
        }
        SetError(*message);
    }
}

void OcrViewModel::Cancel()
{
    // Cancel has two meanings. During a run it asks for a stop and leaves the dialog open, so the
    // choices can be changed and the run repeated; otherwise it closes the dialog.
    if (m_stop) {
        m_stop->request_stop();
        return;
    }
    Q_EMIT closeRequested();
}

} // namespace lumivelle
